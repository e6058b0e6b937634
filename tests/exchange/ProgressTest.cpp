// The progress holder: which positions are drawn, and silence without a display.

#include "exchange/Progress.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Keeps the calls as texts in the order they came, so a test can compare the whole sequence.
// Message pumping is counted apart and does not clutter that list.
class TRecordingDisplay : public TProgressDisplay {
public:
    void ShowBar(int maximum) override { Events << QStringLiteral("show %1").arg(maximum); }
    void SetPosition(int position) override { Events << QStringLiteral("at %1").arg(position); }
    void HideBar() override { Events << QStringLiteral("hide"); }
    void ShowHint(const QString& text) override { Events << QStringLiteral("hint ") + text; }
    void ProcessMessages() override { ++Pumps; }
    QStringList Events;
    int Pumps = 0;
};

TEST(Progress, DrawsOnlyForwardMovesOfAHundredthOrMore)
{
    TRecordingDisplay display;
    TProgress progress;
    progress.SetDisplay(&display);
    // A maximum of 1000 gives a step of 10. After 0 the positions 1 to 9 are too close and 10 is
    // drawn; 15 is only 5 further, and 20 is drawn again.
    progress.Show(0, 1000);
    for (int position = 1; position <= 10; ++position)
        progress.Show(position);
    progress.Show(15);
    progress.Show(20);
    progress.Show(3);  // backwards: always drawn
    EXPECT_EQ(display.Events, (QStringList{QStringLiteral("show 1000"), QStringLiteral("at 0"), QStringLiteral("at 10"),
                                           QStringLiteral("at 20"), QStringLiteral("at 3")}));
    EXPECT_EQ(display.Pumps, 4) << "each drawn step lets the messages run";
}

TEST(Progress, BelowAHundredEveryForwardMoveIsDrawn)
{
    TRecordingDisplay display;
    TProgress progress;
    progress.SetDisplay(&display);
    progress.Show(0, 50);
    // The hundredth of 50 is 0 in whole numbers, so no forward move is too small.
    EXPECT_EQ(progress.Step(), 0);
    progress.Show(1);
    progress.Show(2);
    // The bar being shown, then positions 0, 1 and 2.
    EXPECT_EQ(display.Events.size(), 4);
}

TEST(Progress, HideKeepsTheLastPositionAndAPositionAloneShowsNoBar)
{
    TRecordingDisplay display;
    TProgress progress;
    progress.SetDisplay(&display);
    // Without a maximum the position is drawn, but no bar is asked for first.
    progress.Show(7);
    EXPECT_EQ(display.Events, QStringList{QStringLiteral("at 7")});
    progress.Show(0, 1000);
    progress.Show(500);
    progress.Hide();
    EXPECT_EQ(progress.Maximum(), 0);
    EXPECT_EQ(progress.Step(), 0);
    // Hide() clears the maximum and the step but not the position.
    EXPECT_EQ(progress.LastPosition(), 500);
    EXPECT_EQ(display.Events.last(), QStringLiteral("hide"));
}

TEST(Progress, WithoutADisplayNothingIsDrawnButTheStateIsKept)
{
    // No display is set, so each call below must work without one.
    TProgress progress;
    progress.Show(0, 200);
    progress.Show(150);
    progress.Hint(QStringLiteral("Загружено:150"));
    progress.ProcessMessages();
    EXPECT_EQ(progress.LastPosition(), 150);
    progress.Hide();
    EXPECT_EQ(progress.Maximum(), 0);
}

}  // namespace
