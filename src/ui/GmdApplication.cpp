/*
 * Dispatches each event inside a try block and hands whatever escapes to
 * HandleApplicationException, reporting that event as unhandled.
 */
#include "ui/GmdApplication.h"

#include "ui/ErrorHandler.h"

TGmdApplication::TGmdApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TGmdApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleApplicationException(std::current_exception());
        return false;
    }
}
