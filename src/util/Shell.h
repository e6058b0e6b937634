#pragma once
// Opening a document with the desktop's handler for it.

#include <QString>

#include <functional>

// How the opened program's window should appear; desktop handlers decide for themselves, so this
// is passed on to an installed opener and otherwise ignored.
enum class TShowMode { Normal, Minimized, Maximized, Hidden };

// False for an empty file; otherwise asks the desktop to open the file with the parameters and
// returns whether that could be started.
bool OpenWithShell(const QString& file, const QString& parameters = QString(),
                   TShowMode showMode = TShowMode::Normal);

// The core links no GUI library, so the default opener starts "xdg-open FILE" detached (the path
// as its own argument, never through a shell; parameters are not passed to a document's handler).
// The GUI installs an opener over QDesktopServices; tests install one that records the call.
using TShellOpener = std::function<bool(const QString& file, const QString& parameters, TShowMode showMode)>;
// Installs an opener; an empty function restores the default.
void SetShellOpener(TShellOpener opener);
