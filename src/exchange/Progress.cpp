/*
 * Passes progress on to the attached display, if there is one, and thins out the position updates.
 */
#include "exchange/Progress.h"

void TProgress::Show(int value, int maximum)
{
    if (maximum > 0) {
        FMaximum = maximum;
        FStep = maximum / 100;
        if (FDisplay)
            FDisplay->ShowBar(maximum);
    }
    // With maximum 1000 the step is 10: after 500, 509 is skipped and 510 drawn. Backward and
    // equal positions are drawn, and below a maximum of 100 the step is 0, so nothing is skipped.
    if (FLastPosition < value && value - FLastPosition < FStep)
        return;
    FLastPosition = value;
    if (FDisplay) {
        FDisplay->SetPosition(value);
        FDisplay->ProcessMessages();
    }
}

void TProgress::Hide()
{
    FMaximum = 0;
    FStep = 0;
    if (FDisplay)
        FDisplay->HideBar();
}

void TProgress::Hint(const QString& text)
{
    if (FDisplay)
        FDisplay->ShowHint(text);
}

void TProgress::ProcessMessages()
{
    if (FDisplay)
        FDisplay->ProcessMessages();
}
