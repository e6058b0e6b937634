/*
 * Builds the top and bottom strips of a list-picking dialog and gives its list an accessible name.
 * Each strip is a child of the dialog appended to the caller's vertical layout, so the order of
 * the calls is the order on screen: the prompt, then whatever list the caller adds, then the
 * buttons. The prompt label comes back without text, for the caller to fill in.
 */
#include "ui/SelectDialogParts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QLabel* AddPromptStrip(QDialog& dialog, QVBoxLayout& layout, const QString& panelName, int minimumHeight)
{
    auto* strip = new QWidget(&dialog);
    strip->setObjectName(panelName);
    strip->setMinimumHeight(minimumHeight);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(5, 5, 5, 5);
    auto* prompt = new QLabel(strip);
    prompt->setObjectName(QStringLiteral("cxLabel1"));
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    row->addWidget(prompt);
    layout.addWidget(strip);
    return prompt;
}

void NameListByPrompt(QWidget& list, const QString& prompt, const QDialog& dialog)
{
    // Line breaks and runs of spaces become single spaces, so a prompt of blanks alone counts as
    // empty and the title is taken.
    const QString text = prompt.simplified();
    list.setAccessibleName(text.isEmpty() ? dialog.windowTitle() : text);
}

TOkCancelButtons AddOkCancelStrip(QDialog& dialog, QVBoxLayout& layout, const QString& panelName)
{
    auto* strip = new QWidget(&dialog);
    strip->setObjectName(panelName);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 8, 8, 8);
    row->addStretch(1);
    TOkCancelButtons buttons{new QPushButton(QStringLiteral("Ok"), strip), new QPushButton(QStringLiteral("Cancel"), strip)};
    buttons.Ok->setObjectName(QStringLiteral("btnOk"));
    buttons.Ok->setDefault(true);
    buttons.Cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(buttons.Ok);
    row->addWidget(buttons.Cancel);
    layout.addWidget(strip);
    QObject::connect(buttons.Ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(buttons.Cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return buttons;
}
