#include "util/ErrorBox.h"

#include "util/UserInteraction.h"

#include <QCoreApplication>
#include <QVariant>

QString ApplicationTitle()
{
    // The display name is a property of a GUI application, read without linking the GUI.
    if (const QCoreApplication* app = QCoreApplication::instance()) {
        const QString display = app->property("applicationDisplayName").toString();
        if (!display.isEmpty())
            return display;
    }
    return QCoreApplication::applicationName();
}

void ShowErrorBox(const QString& message)
{
    Dialogs().ShowError(message, ApplicationTitle());
}
