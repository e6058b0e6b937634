#include "bizobjects/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
int Depth = 0;
}

void BeginBusyCursor()
{
    ++Depth;
    if (qGuiApp)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void EndBusyCursor()
{
    if (Depth == 0)
        return;
    --Depth;
    if (qGuiApp)
        QGuiApplication::restoreOverrideCursor();
}

int BusyCursorDepth() { return Depth; }
