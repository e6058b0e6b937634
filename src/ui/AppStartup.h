#pragma once
// The process entry of gmd and the order in which the program comes up and goes down: the
// application object with the title "TAVRO", the about window as the splash ("Инициализация..."),
// the main window (whose creation opens the session), the image-list window, then the message
// loop; at the end the image-list window goes first and the main window last.
//
// Debug options of the entry: --screenshot FILE saves a picture of the main window once it is
// shown and idle, then quits (with --zoom only its top left corner, enlarged); --quit-when-idle
// prints "idle" on standard output at that moment and quits (start-up timing).

#include "ui/Umain.h"

#include <memory>

class TFAbout;
class TFImageListView;

// What the process entry creates, destroyed in the reverse order of creation.
class TApplicationWindows {
public:
    ~TApplicationWindows();

    std::unique_ptr<TFmain> MainWindow;
    std::unique_ptr<TFImageListView> ImageListView;
    // The start-up failed: its error box was shown, the message loop must not run.
    bool Terminated = false;
};

struct TStartupOptions {
    TFmain::TSetup Setup;
    bool ShowSplash = true;
};

// Steps 3 to 6 of the entry: the splash, the main window, the image-list window; an exception
// while either window is made is shown as class name + "\r\n" + message and ends the start-up.
// The splash is freed in every case before this returns.
std::unique_ptr<TApplicationWindows> CreateApplicationWindows(const TStartupOptions& options = {});

// Qt's own Russian translations (standard buttons and dialogs), installed on the application;
// the translator returned belongs to it, nullptr when the translations are not installed.
class QTranslator;
QTranslator* LoadQtTranslations();

// The whole process entry; returns the process exit code. --help and --version answer before
// any window is made, without a display.
int RunApplication(int argc, char** argv);
