/*
 * Checks a status bar made of separate panels, running inside a real, shown QMainWindow. The
 * fixture builds a new window, bar and image list for each test, and the tests then drive the bar
 * in two ways: through its own setters, and through Qt events sent to the window or to a panel.
 * Results are read back from the panel widgets, their texts, two click signals and a picture of
 * one panel.
 */
#include "widgets/ImageList.h"
#include "widgets/StatusPanels.h"
#include "WidgetsTestApp.h"

#include <QMainWindow>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStatusTipEvent>
#include <gtest/gtest.h>
#include <memory>

namespace {

class StatusPanelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The QApplication must exist before the first widget is constructed, or Qt aborts the
        // process.
        WidgetsTestApp();
        Window = std::make_unique<QMainWindow>();
        Panels = new TStatusPanels;
        // setStatusBar hands the bar over to the window, which deletes it; that is why Panels is a
        // plain pointer while Window is not.
        Window->setStatusBar(Panels);
        Images.reset(CreateActionsImages());
        Panels->SetImages(Images.get());
        Window->resize(900, 500);
        Window->show();
    }

    // Sends the press and the release straight to the widget at its centre, so the handlers have
    // run when the call returns. The release carries Qt::NoButton as the buttons still held,
    // because the left one is already up by then.
    static void Click(QWidget* widget)
    {
        const QPointF point(widget->width() / 2, widget->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, point, widget->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, point, widget->mapToGlobal(point), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }

    std::unique_ptr<QMainWindow> Window;
    std::unique_ptr<TImageList> Images;
    TStatusPanels* Panels = nullptr;
};

TEST_F(StatusPanelsTest, FivePanelsStartAsTheWindowNeedsThem)
{
    for (int i = 0; i < TStatusPanels::PanelCount; ++i)
        ASSERT_NE(Panels->PanelWidget(i), nullptr) << i;
    EXPECT_EQ(Panels->PanelWidget(5), nullptr);
    EXPECT_TRUE(Panels->PanelWidget(TStatusPanels::HintPanel)->isVisible());
    EXPECT_TRUE(Panels->PanelWidget(TStatusPanels::ProgressPanel)->isVisible());
    EXPECT_EQ(Panels->ProgressContainer()->width(), 150);
    // isHidden asks for the bar's own hidden state, so the result does not depend on whether its
    // container is shown.
    EXPECT_TRUE(Panels->DisplayProgress()->isHidden());
    EXPECT_EQ(Panels->DisplayProgress()->parentWidget(), Panels->ProgressContainer());
    EXPECT_FALSE(Panels->FilterPanelVisible());
    EXPECT_FALSE(Panels->ErrorIndicatorVisible());
    EXPECT_EQ(Panels->PanelText(TStatusPanels::FilterPanel), QStringLiteral("Фильтр"));
    EXPECT_EQ(Panels->PanelText(TStatusPanels::TextPanel), QString());
    EXPECT_GE(Panels->PanelWidget(TStatusPanels::HintPanel)->width(), 100);
}

TEST_F(StatusPanelsTest, ApplicationHintsGoToTheFirstPanel)
{
    // A status tip as the window receives it when the mouse rests on a command.
    QStatusTipEvent tip(QStringLiteral("Обновить данные"));
    QApplication::sendEvent(Window.get(), &tip);
    EXPECT_EQ(Panels->HintText(), QStringLiteral("Обновить данные"));
    // The panels stay: the hint does not cover them.
    EXPECT_TRUE(Panels->PanelWidget(TStatusPanels::ProgressPanel)->isVisible());

    Panels->SetHintText(QStringLiteral("Загрузка объекта..."));
    EXPECT_EQ(Panels->PanelText(TStatusPanels::HintPanel), QStringLiteral("Загрузка объекта..."));
    // An empty tip is how Qt takes a hint back when the mouse leaves a command.
    QStatusTipEvent cleared{QString()};
    QApplication::sendEvent(Window.get(), &cleared);
    EXPECT_EQ(Panels->HintText(), QString());
}

TEST_F(StatusPanelsTest, FilterAndErrorPanelsReportClicksWhileShown)
{
    int filterClicks = 0, errorClicks = 0;
    QObject::connect(Panels, &TStatusPanels::FilterPanelClicked, [&] { ++filterClicks; });
    QObject::connect(Panels, &TStatusPanels::ErrorIndicatorClicked, [&] { ++errorClicks; });
    Panels->SetFilterPanelVisible(true);
    Panels->SetErrorIndicatorVisible(true);
    // Lets pending layout work run, so that the two panels just shown have their real sizes before
    // Click computes their centres.
    QApplication::processEvents();
    EXPECT_TRUE(Panels->PanelWidget(TStatusPanels::FilterPanel)->isVisible());
    EXPECT_TRUE(Panels->PanelWidget(TStatusPanels::ErrorPanel)->isVisible());
    Click(Panels->PanelWidget(TStatusPanels::FilterPanel));
    Click(Panels->PanelWidget(TStatusPanels::ErrorPanel));
    Click(Panels->PanelWidget(TStatusPanels::ErrorPanel));
    // This click must reach neither counter: the totals below stay at one and two.
    Click(Panels->PanelWidget(TStatusPanels::TextPanel));
    EXPECT_EQ(filterClicks, 1);
    EXPECT_EQ(errorClicks, 2);

    // The indicator is red.
    const QImage picture = Panels->PanelWidget(TStatusPanels::ErrorPanel)->grab().toImage();
    const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    EXPECT_GT(centre.red(), 150);
    EXPECT_LT(centre.green(), 100);
}

}  // namespace
