#pragma once
// Opening a document with the desktop's handler for it, and starting a program.

#include <QString>

#include <functional>

// How the opened program's window should appear; desktop handlers decide for themselves, so this
// is passed on to an installed opener and otherwise ignored.
enum class TShowMode { Normal, Minimized, Maximized, Hidden };

// False for an empty file; otherwise asks the desktop to open the file with the parameters and
// returns whether that could be started.
bool OpenWithShell(const QString& file, const QString& parameters = QString(), TShowMode showMode = TShowMode::Normal);

// The core links no GUI library, so the default opener starts "xdg-open FILE" detached (the path
// as its own argument, never through a shell; parameters are not passed to a document's handler).
// The GUI installs an opener over QDesktopServices; tests install one that records the call.
using TShellOpener = std::function<bool(const QString& file, const QString& parameters, TShowMode showMode)>;
// Installs an opener; an empty function restores the default.
void SetShellOpener(TShellOpener opener);

// The executable file a program name stands for: the name itself when it is a path (it holds a
// "/") to an executable file, else the executable of that name on PATH; empty when there is none.
QString ProgramPath(const QString& program);

// Starts the program detached with the parameters as its own arguments, split as a command line
// is split (blanks separate them, double quotes group them, a doubled quote inside quotes is one
// quote); no shell sees them. True when the program started.
bool StartProgram(const QString& program, const QString& parameters);

// Whether the desktop's document opener (xdg-open) is installed on PATH.
bool DocumentOpenerInstalled();
