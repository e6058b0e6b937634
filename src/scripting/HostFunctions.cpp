/*
 * Keeps one table of functions on plain values and publishes it to both script languages. Each row
 * joins a name, parameters with optional defaults, a result type and a language mask to a callback
 * that takes the session and a list of arguments. The two AddHostFunctions overloads walk the
 * table, skip rows of the other language and wrap each callback in an adapter that gathers the
 * arguments in declared order. Callbacks address arguments by position, so reordering a row's
 * parameters means changing its callback too. The adapters refer to the session without owning it,
 * so it must outlive whatever they are registered in.
 */
#include "scripting/HostFunctions.h"

#include "exchange/ExchangeModule.h"
#include "exchange/Progress.h"
#include "exchange/Uexchange.h"
#include "jscript/HostObject.h"
#include "pascal/HostUnit.h"
#include "scripting/ScriptDialogs.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptMessages.h"
#include "scripting/ScriptWindow.h"
#include "startup/AppProfile.h"
#include "startup/UDM.h"
#include "util/AmountInWords.h"
#include "util/Environment.h"
#include "util/UserInteraction.h"

#include <cmath>

namespace {

// A text argument; null and empty read as the empty text.
QString Text(const TVariant& value) { return value.IsEmptyOrNull() ? QString() : value.AsString(); }

// Null and empty read as 0, so Gen_ID called with a null Rezervate behaves as if the argument had
// been left out.
int Integer(const TVariant& value) { return value.IsEmptyOrNull() ? 0 : int(value.AsInteger()); }

double DateTimeOf(const TVariant& value) { return value.IsEmptyOrNull() ? 0.0 : value.AsFloat(); }

// The time of day of a date value: the fraction of the day, whatever the sign of the date.
double DayFraction(double value) { return std::fabs(value - std::trunc(value)); }

// StringReplace: every occurrence, letters compared without regard to case.
QString ReplaceIgnoringCase(const QString& text, const QString& oldPattern, const QString& newPattern)
{
    // QString::replace treats an empty pattern as matching between all characters and would insert
    // the new text throughout, so the text is returned unchanged.
    if (oldPattern.isEmpty())
        return text;
    // replace works in place, hence the copy. Inserted text is not searched again: replacing "a"
    // by "ab" in "aA" gives "abab" and ends.
    QString result = text;
    return result.replace(oldPattern, newPattern, Qt::CaseInsensitive);
}

// Leaves the default empty, which marks the parameter as required in both languages.
THostFunctionParam Param(const char* name, const char* type)
{
    return {QString::fromLatin1(name), QString::fromLatin1(type), {}};
}

// Carries a default value. What makes the parameter optional is that a default is present, even
// when that default is an empty text or 0.
THostFunctionParam Optional(const char* name, const char* type, const TVariant& value)
{
    return {QString::fromLatin1(name), QString::fromLatin1(type), value};
}

// Builds the whole table by value. A row with an empty result type is a procedure: its callback
// still returns a TVariant, because all callbacks share one signature.
std::vector<TScriptHostFunction> MakeFunctions()
{
    using L = TScriptLanguages;
    using A = THostArguments;
    using H = TScriptSession;
    const QString S = QStringLiteral("String"), B = QStringLiteral("Boolean"), I = QStringLiteral("Integer"),
                  D = QStringLiteral("DateTime"), F = QStringLiteral("Float"), none = QString();
    // A variant that holds an empty text, not a missing value, so parameters given this default
    // count as optional.
    const TVariant noText{QString()};
    // Prepared outside the table because the helper has no argument for the Const flag, which the
    // Pascal adapter turns into a const parameter.
    THostFunctionParam source = Param("S", "String");
    source.Const = true;
    return {
        {QStringLiteral("CurrentBizObject"),
         {},
         S,
         [](H&, const A&) {
             // Without a main window there is no active tab, so the answer is an empty name and
             // not an error.
             const TScriptWindow* window = ScriptWindow();
             return TVariant(window ? window->CurrentBizObject() : QString());
         },
         QStringLiteral("Имя объекта активной вкладки главного окна"),
         L::Pascal},
        {QStringLiteral("UserID"),
         {},
         I,
         [](H& host, const A&) { return TVariant(host.DM().UserId()); },
         QStringLiteral("Идентификатор текущего пользователя")},
        {QStringLiteral("DateOf"),
         {Param("AValue", "DateTime")},
         D,
         [](H&, const A& a) { return TVariant::FromDateTime(std::trunc(DateTimeOf(a[0]))); },
         QStringLiteral("Дата без времени"),
         L::Pascal},
        {QStringLiteral("TimeOf"),
         {Param("Avalue", "DateTime")},
         D,
         [](H&, const A& a) { return TVariant::FromDateTime(DayFraction(DateTimeOf(a[0]))); },
         QStringLiteral("Время без даты"),
         L::Pascal},
        {QStringLiteral("HourOf"),
         {Param("AValue", "DateTime")},
         I,
         [](H&, const A& a) {
             // Rounds to whole milliseconds before dividing, since most times have no exact binary
             // fraction. 13:00 is stored as about 0.5416667; the product rounds to 46800000 and
             // gives 13, where plain truncation of a value slightly below it could give 12.
             const qint64 milliseconds = qint64(std::llround(DayFraction(DateTimeOf(a[0])) * 86400000.0));
             // A time less than half a millisecond before midnight rounds up to 86400000, which
             // would give hour 24; the limit keeps the result within 0 to 23.
             return TVariant(qint64(std::min<qint64>(milliseconds / 3600000, 23)));
         },
         QStringLiteral("Час, от 0 до 23"),
         L::Pascal},
        {QStringLiteral("TableExists"),
         {Param("TableName", "String")},
         B,
         [](H& host, const A& a) { return TVariant(host.DM().TableExists(Text(a[0]).toUpper())); },
         QStringLiteral("Есть ли таблица в каталоге")},
        {QStringLiteral("ColumnExists"),
         {Param("TableName", "String"), Param("ColumnName", "String")},
         B,
         [](H& host, const A& a) { return TVariant(host.DM().ColumnExists(Text(a[0]), Text(a[1]))); },
         QStringLiteral("Есть ли столбец у таблицы")},
        {QStringLiteral("ExportFor"),
         {Param("RecipientID", "Integer")},
         none,
         [](H&, const A& a) {
             ExchangeModule().ExportFor(int(a[0].AsInteger()));
             return TVariant();
         },
         QStringLiteral("Выгрузка изменений для получателя"),
         L::Pascal},
        {QStringLiteral("ImportAll"),
         {},
         none,
         [](H&, const A&) {
             ExchangeModule().ImportAll();
             return TVariant();
         },
         QStringLiteral("Загрузка всех пакетов входящей папки"),
         L::Pascal},
        {QStringLiteral("ShowProgress"),
         {Param("Value", "Integer"), Optional("MaxValue", "Integer", TVariant(0))},
         none,
         [](H&, const A& a) {
             // With MaxValue left out the second number is 0: ShowProgress(5) calls Show(5, 0).
             SessionProgress().Show(int(a[0].AsInteger()), int(a[1].AsInteger()));
             return TVariant();
         },
         QStringLiteral("Полоса прогресса"),
         L::Pascal},
        {QStringLiteral("HideProgress"),
         {},
         none,
         [](H&, const A&) {
             SessionProgress().Hide();
             return TVariant();
         },
         QStringLiteral("Скрыть полосу прогресса"),
         L::Pascal},
        {QStringLiteral("ShowWait"),
         {Optional("Message", "String", TVariant(ScriptText::DefaultWaitMessage()))},
         none,
         [](H&, const A& a) {
             // The default message replaces only an omitted argument. An explicit null or '' shows
             // the window with an empty text.
             ShowWaitWindow(Text(a[0]));
             return TVariant();
         },
         QStringLiteral("Окно ожидания"),
         L::Pascal},
        {QStringLiteral("HideWait"),
         {},
         none,
         [](H&, const A&) {
             HideWaitWindow();
             return TVariant();
         },
         QStringLiteral("Закрыть окно ожидания"),
         L::Pascal},
        {QStringLiteral("SumToStrRUB"),
         {Param("Summ", "Float")},
         S,
         [](H&, const A& a) { return TVariant(RoubleAmountInWords(a[0].AsFloat())); },
         QStringLiteral("Сумма прописью в рублях")},
        {QStringLiteral("SumToStrUSD"),
         {Param("Summ", "Float")},
         S,
         [](H&, const A& a) { return TVariant(DollarAmountInWords(a[0].AsFloat())); },
         QStringLiteral("Сумма прописью в долларах")},
        {QStringLiteral("SumToStrEUR"),
         {Param("Summ", "Float")},
         S,
         [](H&, const A& a) { return TVariant(EuroAmountInWords(a[0].AsFloat())); },
         QStringLiteral("Сумма прописью в евро")},
        {QStringLiteral("SumToStr"),
         {Param("Summ", "Float"), Optional("sOne", "String", noText), Optional("sTwo", "String", noText),
          Optional("sTen", "String", noText), Optional("cOne", "String", noText), Optional("cTwo", "String", noText),
          Optional("cTen", "String", noText)},
         S,
         [](H&, const A& a) {
             // The subunit forms go in from the many to the one.
             return TVariant(
                 AmountInWords(a[0].AsFloat(), Text(a[1]), Text(a[2]), Text(a[3]), Text(a[6]), Text(a[5]), Text(a[4])));
         },
         QStringLiteral("Сумма прописью с заданными формами единиц"),
         L::Pascal},
        {QStringLiteral("Gen_ID"),
         {Param("ObjectName", "String"), Optional("Rezervate", "Integer", TVariant(0))},
         I,
         [](H& host, const A& a) { return TVariant(host.DM().GenId(Text(a[0]), Integer(a[1]))); },
         QStringLiteral("Следующий идентификатор счётчика")},
        {QStringLiteral("GenerateNewGUID"),
         {},
         S,
         [](H&, const A&) { return TVariant(NewGuidString()); },
         QStringLiteral("Новый GUID")},
        {QStringLiteral("StringReplace"),
         {source, Param("OldPattern", "String"), Param("NewPattern", "String")},
         S,
         [](H&, const A& a) { return TVariant(ReplaceIgnoringCase(Text(a[0]), Text(a[1]), Text(a[2]))); },
         QStringLiteral("Замена всех вхождений без учёта регистра")},
        {QStringLiteral("Abort"),
         {},
         none,
         [](H&, const A&) -> TVariant { throw EAbort(ScriptText::AbortMarker()); },
         QStringLiteral("Тихое прерывание операции")},
        {QStringLiteral("ShowObject"),
         {Param("BizObjectName", "String"), Optional("ExtCaption", "String", noText)},
         none,
         [](H&, const A& a) {
             // Opening an object makes no sense without a main window, so this raises an error
             // naming the function, where CurrentBizObject merely returns an empty name.
             TScriptWindow* window = ScriptWindow();
             if (!window)
                 throw Exception(ScriptText::NoMainWindow(QStringLiteral("ShowObject")));
             window->ShowObject(Text(a[0]), Text(a[1]));
             return TVariant();
         },
         QStringLiteral("Открыть объект в главном окне"),
         L::Pascal},
        {QStringLiteral("internal_RefreshMetaData"),
         {},
         none,
         [](H& host, const A&) {
             host.DM().RefreshTableCatalog();
             return TVariant();
         },
         {},
         L::Pascal},
        {QStringLiteral("AppID"),
         {},
         S,
         [](H&, const A&) { return TVariant(AppName()); },
         QStringLiteral("Имя профиля приложения")},
        {QStringLiteral("ParamCount"),
         {},
         I,
         [](H& host, const A&) { return TVariant(host.Runs().empty() ? 0 : int(host.Runs().back().Params.size())); },
         {},
         L::JavaScript},
        {QStringLiteral("Param"),
         {Param("Index", "Integer")},
         QStringLiteral("Variant"),
         [](H& host, const A& a) {
             // The index counts from 0 and null reads as 0. It stays 64-bit until it has been
             // checked, so a huge number cannot wrap into the valid range when narrowed to int.
             const qint64 index = a[0].IsEmptyOrNull() ? 0 : a[0].AsInteger();
             // The test for no runs comes first, because back() on an empty list is undefined. The
             // parameters are those of the last run in the list: with two of them, 0 and 1 are
             // accepted, while -1 and 2 raise the error.
             if (host.Runs().empty() || index < 0 || index >= host.Runs().back().Params.size())
                 throw Exception(QStringLiteral("Parameter index %1 out of range").arg(index));
             return host.Runs().back().Params.at(int(index));
         },
         {},
         L::JavaScript},
        {QStringLiteral("ShowMessage"),
         {Param("Msg", "String")},
         none,
         [](H&, const A& a) {
             Dialogs().ShowMessage(Text(a[0]));
             return TVariant();
         },
         {},
         L::JavaScript},
    };
}

// The languages are bits of a mask, so a row offered to both languages passes the test for either
// one.
bool Has(TScriptLanguages languages, TScriptLanguages language) { return (quint8(languages) & quint8(language)) != 0; }

}  // namespace

// The table is built on the first call and then kept until the program ends, so callers may hold
// references into it. It stores no session; each callback receives one when called.
const std::vector<TScriptHostFunction>& GmdHostFunctions()
{
    static const std::vector<TScriptHostFunction> functions = MakeFunctions();
    return functions;
}

// The Pascal side. Arguments are fetched by name and the callback wants them by position, so the
// names are collected in declared order and used to rebuild the list at each call.
void AddHostFunctions(Pascal::TPascalUnit& unit, TScriptSession& host)
{
    for (const TScriptHostFunction& function : GmdHostFunctions()) {
        if (!Has(function.Languages, TScriptLanguages::Pascal))
            continue;
        std::vector<Pascal::THostParam> params;
        QStringList names;
        for (const THostFunctionParam& p : function.Params) {
            // Whether a default is present, not what it holds, decides between an optional and a
            // required parameter.
            Pascal::THostParam param =
                p.Default ? Pascal::ParamDefault(p.Name, p.TypeName, *p.Default) : Pascal::Param(p.Name, p.TypeName);
            if (p.Const)
                param.Mode = Pascal::THostParam::TMode::Const;
            params.push_back(param);
            names << p.Name;
        }
        // An empty type name marks a procedure. The empty variant its callback returns is then
        // dropped, so no result is set where none was declared.
        const bool hasResult = !function.ResultType.isEmpty();
        // The adapter takes copies of the callback and of the names, so it does not depend on the
        // loop's locals; only the session is held by reference.
        auto call = function.Call;
        unit.AddFunction(
            function.Name, std::move(params), function.ResultType,
            [call, names, hasResult, &host](Pascal::TCallInfo& i) {
                THostArguments args;
                args.reserve(names.size());
                // Keeps the declared order: for Gen_ID the list becomes ObjectName as a[0] and
                // Rezervate as a[1].
                for (const QString& name : names)
                    args << i.Value(name);
                const TVariant result = call(host, args);
                if (hasResult)
                    i.SetResult(result);
            },
            function.Description);
    }
}

// The JavaScript side. Arguments already come by position, so no names are needed, but the
// defaults must be filled in here, while the Pascal overload hands them to the unit.
void AddHostFunctions(THostObject& gmd, TScriptSession& host)
{
    for (const TScriptHostFunction& function : GmdHostFunctions()) {
        if (!Has(function.Languages, TScriptLanguages::JavaScript))
            continue;
        // One entry per parameter, left empty where there is no default, so that position k in
        // this list always matches argument k.
        QVector<std::optional<TVariant>> defaults;
        for (const THostFunctionParam& p : function.Params)
            defaults << p.Default;
        auto call = function.Call;
        // A pointer captured by value keeps the adapter independent of this function's reference
        // parameter; it still does not own the session.
        TScriptSession* h = &host;
        // An argument left out reads as undefined: it takes the parameter's default, if any.
        gmd.AddMethod(function.Name, [call, defaults, h](const TScriptArgs& a) {
            THostArguments args;
            args.reserve(defaults.size());
            // Runs over the declared parameters, not over what the script passed, so the callback
            // always finds every position it reads and extra arguments are ignored. Gen_ID("X")
            // gets 0 for Rezervate, while an explicit null is not unassigned and is passed on as
            // null.
            for (int k = 0; k < defaults.size(); ++k)
                args << (a[k].IsUnassigned() && defaults[k] ? *defaults[k] : a[k]);
            // The callback's value is returned in every case, without the check for a declared
            // result that the Pascal adapter makes; a procedure hands back its empty variant.
            return TScriptValue(call(*h, args));
        });
    }
}
