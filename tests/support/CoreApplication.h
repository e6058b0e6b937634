#pragma once
// The session, the business objects, the exchange and the script host run on QtCore alone: their
// tests make the core application object, one for the whole test program.

#include <QCoreApplication>

inline void EnsureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "gmd-tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);  // lives as long as the test program
}
