#pragma once
// The script host of a session in the program: scripts of every language run, and reach the
// window through the script window services (the active object, ShowObject, StatusText, folder
// choice). Made before the session opens and released before the data module goes.

#include <memory>
#include <vector>

class TDM;
class TFmain;

std::vector<std::shared_ptr<void>> CreateScriptServices(TFmain& main, TDM& dm);
