#pragma once
// Actions (sidebar and user operations) are Qt GUI objects and need an application object: one
// for the whole test program, on the offscreen platform when none is chosen.

#include <QCoreApplication>
#include <QGuiApplication>

inline void EnsureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "gmd-tests";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // lives as long as the test program
}
