#pragma once
// The host functions of "GMD" whose arguments and result are plain values: one list, one row per
// function with its name, parameters, result type, implementation and the languages that have
// it. The Pascal unit "GMD" (GmdFunctions.cpp) and the JavaScript object GMD (JScriptGmd.cpp)
// register their functions from it. Functions that take or give script objects (the classes,
// GridSelect, GMD.BizObject, GMD.SQL), a var parameter (InputBoxEx) or any number of arguments
// (GMD.ExecSQL) are registered where their language's binding is.

#include "util/Variant.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>
#include <vector>

class TScriptSession;
class THostObject;
namespace Pascal {
class TPascalUnit;
}

enum class TScriptLanguages : quint8 { Pascal = 1, JavaScript = 2, Both = 3 };

struct THostFunctionParam {
    QString Name;      // the Pascal parameter name
    QString TypeName;  // the Pascal type
    // Set for an optional parameter: its value when the call leaves it out.
    std::optional<TVariant> Default;
    bool Const = false;  // a Pascal const parameter
};

// The arguments of a call in parameter order, the defaults of those left out applied. An
// argument a script passes as null or undefined stays so.
using THostArguments = QVector<TVariant>;

struct TScriptHostFunction {
    QString Name;
    std::vector<THostFunctionParam> Params;
    QString ResultType;  // the Pascal result type; empty for a procedure
    std::function<TVariant(TScriptSession& host, const THostArguments& args)> Call;
    QString Description;  // shown in the Pascal unit's symbol list
    TScriptLanguages Languages = TScriptLanguages::Both;
};

// Every plain-value host function of either language, built on the first call.
const std::vector<TScriptHostFunction>& GmdHostFunctions();

// The functions of the list that the language has, bound to host.
void AddHostFunctions(Pascal::TPascalUnit& unit, TScriptSession& host);
void AddHostFunctions(THostObject& gmd, TScriptSession& host);
