#pragma once
// The one way the system talks to the person at the screen: message boxes, questions and input
// boxes. Business objects, the exchange and the script host call Dialogs(); the GUI installs a
// Qt implementation, tests install TScriptedInteraction and answer the questions themselves.

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

enum class TMsgIcon { None, Information, Warning, Error, Question };
enum class TMsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class TMsgResult { Ok, Cancel, Yes, No };

class TUserInteraction {
public:
    virtual ~TUserInteraction() = default;

    // A message box with its caption, icon and buttons; returns the button pressed.
    virtual TMsgResult MessageBox(const QString& text, const QString& caption, TMsgIcon icon, TMsgButtons buttons) = 0;
    // An input box: true with the edited text when confirmed, false when cancelled.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;

    // Conveniences over MessageBox.
    void ShowMessage(const QString& text, const QString& caption = QString());
    void ShowError(const QString& text, const QString& caption);
    bool AskYesNo(const QString& text, const QString& caption, TMsgIcon icon = TMsgIcon::Question);
    TMsgResult AskYesNoCancel(const QString& text, const QString& caption, TMsgIcon icon = TMsgIcon::Question);
    bool AskOkCancel(const QString& text, const QString& caption, TMsgIcon icon = TMsgIcon::Question);
    // InputBox: the edited text, or the default when cancelled.
    QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue);
};

// The installed implementation; a headless default answers every question with its first
// affirmative button and cancels input, so nothing blocks when no GUI is installed.
TUserInteraction& Dialogs();
// Installs an implementation (not owned); nullptr restores the headless default.
void SetDialogs(TUserInteraction* dialogs);

// For tests and batch runs: records every message and question and gives the answers queued by
// the test, in order. With no answer queued, a question answers with its default (the first
// affirmative button) and an input box is cancelled.
class TScriptedInteraction : public TUserInteraction {
public:
    struct TRecord {
        enum class Kind { Message, Input } kind = Kind::Message;
        QString text;  // message text or input prompt
        QString caption;
        TMsgIcon icon = TMsgIcon::None;
        TMsgButtons buttons = TMsgButtons::Ok;
    };

    TMsgResult MessageBox(const QString& text, const QString& caption, TMsgIcon icon, TMsgButtons buttons) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;

    void QueueAnswer(TMsgResult answer) { FAnswers.append(answer); }
    // Queues the text an input box returns; a null QString cancels it.
    void QueueInput(const QString& text) { FInputs.append(text); }

    const QVector<TRecord>& Records() const { return FRecords; }
    QStringList Texts() const;
    void Clear()
    {
        FRecords.clear();
        FAnswers.clear();
        FInputs.clear();
    }

private:
    QVector<TRecord> FRecords;
    QVector<TMsgResult> FAnswers;
    QVector<QString> FInputs;
};

// Installs a scripted implementation for the lifetime of the guard (tests).
class TScopedDialogs {
public:
    TScopedDialogs() { SetDialogs(&Dialogs_); }
    ~TScopedDialogs() { SetDialogs(nullptr); }
    TScriptedInteraction* operator->() { return &Dialogs_; }
    TScriptedInteraction& operator*() { return Dialogs_; }

private:
    TScriptedInteraction Dialogs_;
};
