/*
 * Routes messages, questions and input requests to one replaceable implementation, with a headless
 * fallback that does not wait for anyone. The convenience methods reduce to the virtual MessageBox
 * and InputQuery, so an implementation supplies only those two. The scripted implementation
 * records each request and then answers from its queues.
 */
#include "util/UserInteraction.h"

namespace {
TMsgResult DefaultAnswer(TMsgButtons buttons)
{
    switch (buttons) {
    case TMsgButtons::Ok:
    case TMsgButtons::OkCancel: return TMsgResult::Ok;
    case TMsgButtons::YesNo:
    case TMsgButtons::YesNoCancel: return TMsgResult::Yes;
    }
    return TMsgResult::Ok;
}

class THeadlessInteraction : public TUserInteraction {
public:
    TMsgResult MessageBox(const QString&, const QString&, TMsgIcon, TMsgButtons buttons) override
    {
        return DefaultAnswer(buttons);
    }
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
};

THeadlessInteraction gHeadless;
TUserInteraction* gInstalled = nullptr;
}  // namespace

// The choice is made on each call, so SetDialogs takes effect at the next call of Dialogs.
TUserInteraction& Dialogs() { return gInstalled ? *gInstalled : gHeadless; }

void SetDialogs(TUserInteraction* dialogs) { gInstalled = dialogs; }

void TUserInteraction::ShowMessage(const QString& text, const QString& caption)
{
    MessageBox(text, caption, TMsgIcon::None, TMsgButtons::Ok);
}

void TUserInteraction::ShowError(const QString& text, const QString& caption)
{
    MessageBox(text, caption, TMsgIcon::Error, TMsgButtons::Ok);
}

bool TUserInteraction::AskYesNo(const QString& text, const QString& caption, TMsgIcon icon)
{
    // Any result other than Yes counts as no.
    return MessageBox(text, caption, icon, TMsgButtons::YesNo) == TMsgResult::Yes;
}

TMsgResult TUserInteraction::AskYesNoCancel(const QString& text, const QString& caption, TMsgIcon icon)
{
    return MessageBox(text, caption, icon, TMsgButtons::YesNoCancel);
}

bool TUserInteraction::AskOkCancel(const QString& text, const QString& caption, TMsgIcon icon)
{
    return MessageBox(text, caption, icon, TMsgButtons::OkCancel) == TMsgResult::Ok;
}

QString TUserInteraction::InputBox(const QString& caption, const QString& prompt, const QString& defaultValue)
{
    // InputQuery edits this copy; if it returns false, changes it made to the copy are ignored.
    QString value = defaultValue;
    return InputQuery(caption, prompt, value) ? value : defaultValue;
}

TMsgResult TScriptedInteraction::MessageBox(const QString& text, const QString& caption, TMsgIcon icon, TMsgButtons buttons)
{
    // Recorded before the queue is looked at, so requests answered by default appear in the
    // records too.
    FRecords.append({TRecord::Kind::Message, text, caption, icon, buttons});
    if (FAnswers.isEmpty())
        return DefaultAnswer(buttons);
    // The queued answer is returned as it is, without comparing it with the buttons offered.
    return FAnswers.takeFirst();
}

bool TScriptedInteraction::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    FRecords.append({TRecord::Kind::Input, prompt, caption, TMsgIcon::None, TMsgButtons::OkCancel});
    if (FInputs.isEmpty())
        return false;
    QString answer = FInputs.takeFirst();
    // The null entry has already been taken from the queue, so it cancels just this request. An
    // empty but non-null text confirms the input with empty text.
    if (answer.isNull())
        return false;
    value = answer;
    return true;
}

QStringList TScriptedInteraction::Texts() const
{
    QStringList texts;
    for (const TRecord& r : FRecords)
        texts << r.text;
    return texts;
}
