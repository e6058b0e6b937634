#pragma once
// The script host of a session in the program and what it needs of the window: scripts of every
// language run, reach the window through the script window services (the active object,
// ShowObject, StatusText, folder choice), ask through the window's script dialogs, and are offered
// a stop two seconds into a run. The main window makes them before the session opens and lets
// them go before the data module.

#include <memory>

class TDM;
class TFmain;
class TScriptDialogServices;
class TScriptSession;
class TScriptStopWindow;

class TScriptServices {
public:
    TScriptServices(TFmain& main, TDM& dm);
    ~TScriptServices();
    TScriptServices(const TScriptServices&) = delete;
    TScriptServices& operator=(const TScriptServices&) = delete;

    TScriptSession& Host() const { return *FHost; }

private:
    std::unique_ptr<TScriptSession> FHost;
    std::unique_ptr<TScriptStopWindow> FStopWindow;
    std::unique_ptr<TScriptDialogServices> FDialogs;
};
