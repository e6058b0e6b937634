#pragma once
// Answers to the modal dialogs a test opens, the way a person answers them: each answer waits
// until a dialog of its class is the active modal window and then works on it (types, clicks
// "Ok"). Answers are used in order. A modal dialog nobody answers is rejected after a few
// seconds, so a test that goes wrong fails instead of hanging.
//
// A dialog is the modal widget as soon as it shows, but the window system makes it the active
// window through a queued event, which a busy machine delivers after the poll timer has fired.
// An answer given before that reads a focus the activation is still to move, and the activation
// then arrives after the dialog has closed and disturbs what comes next; so an answer also waits
// for the dialog to become active (for a generous while, then it is given all the same and the
// test's own checks say what is wrong).

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

class TModalAnswers : public QObject {
public:
    static constexpr int GiveUpMilliseconds = 5000;
    static constexpr int ActivationMilliseconds = 20000;

    TModalAnswers()
    {
        FTimer.setInterval(5);
        connect(&FTimer, &QTimer::timeout, this, [this] { Poll(); });
        FTimer.start();
    }

    template <class TDialog>
    TModalAnswers& Then(std::function<void(TDialog&)> answer)
    {
        FAnswers.push_back({[](QWidget* widget) { return qobject_cast<TDialog*>(widget) != nullptr; },
                            [answer](QWidget* widget) { answer(*qobject_cast<TDialog*>(widget)); }});
        return *this;
    }

    int Pending() const { return int(FAnswers.size()); }
    int GivenUp() const { return FGivenUp; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched == FLastAnswered) {
            watched->removeEventFilter(this);
            FLastAnswered = nullptr;
        }
        return false;
    }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            FLastAnswered = nullptr;
            FWaiting.invalidate();
            return;
        }
        if (modal == FLastAnswered)
            return;  // still closing
        if (!FAnswers.empty() && FAnswers.front().Matches(modal)) {
            if (!modal->isActiveWindow()) {
                if (FActivating != modal) {
                    FActivating = modal;
                    FActivation.start();
                }
                if (FActivation.elapsed() < ActivationMilliseconds)
                    return;
            }
            FActivating = nullptr;
            const TAnswer answer = FAnswers.front();
            FAnswers.pop_front();
            // Answered until it hides: a dialog shown again (TFMCD lives on) is a new question.
            FLastAnswered = modal;
            modal->installEventFilter(this);
            FWaiting.invalidate();
            answer.Run(modal);
            return;
        }
        if (!FWaiting.isValid())
            FWaiting.start();
        else if (FWaiting.elapsed() > GiveUpMilliseconds) {
            ++FGivenUp;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            FWaiting.invalidate();
        }
    }

    QTimer FTimer;
    struct TAnswer {
        std::function<bool(QWidget*)> Matches;
        std::function<void(QWidget*)> Run;
    };
    std::deque<TAnswer> FAnswers;
    QPointer<QWidget> FLastAnswered;
    QPointer<QWidget> FActivating;  // the dialog an answer waits on to become active
    QElapsedTimer FActivation;
    QElapsedTimer FWaiting;
    int FGivenUp = 0;
};
