#include "util/ErrorBox.h"

#include "util/UserInteraction.h"

#include <QCoreApplication>
#include <QVariant>

namespace {

QString& Title()
{
    static QString title;
    return title;
}

}  // namespace

QString ApplicationTitle()
{
    if (!Title().isEmpty())
        return Title();
    return QCoreApplication::applicationName();
}

void SetApplicationTitle(const QString& title) { Title() = title; }

void ShowErrorBox(const QString& message) { Dialogs().ShowError(message, ApplicationTitle()); }
