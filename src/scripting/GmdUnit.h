#pragma once
// The script units of PASCAL programs: "GMD" (the classes TBizObject, TSQL, TSQLCommand and
// TexDialogBox, the constants mrOk and mrCancel, the enumeration ditType, the functions of the
// session, the window, the generator, the exchange and amounts in words, the variable
// StatusText) and "Shell" (Run, SelectFolder).

#include "pascal/HostUnit.h"

#include <memory>

class TScriptSession;

std::shared_ptr<Pascal::TPascalUnit> MakeGmdUnit(TScriptSession& host);
std::shared_ptr<Pascal::TPascalUnit> MakeShellUnit();

// Parts of MakeGmdUnit, one file each.
void AddGmdClasses(Pascal::TPascalUnit& unit, TScriptSession& host);
void AddGmdFunctions(Pascal::TPascalUnit& unit, TScriptSession& host);
