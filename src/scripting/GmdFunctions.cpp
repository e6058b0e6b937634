// The constants, enumeration, functions and variable of unit "GMD".

#include "scripting/GmdUnit.h"

#include "exchange/ExchangeModule.h"
#include "exchange/Progress.h"
#include "exchange/Uexchange.h"
#include "scripting/ScriptDialogs.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptMessages.h"
#include "scripting/ScriptObjects.h"
#include "scripting/ScriptWindow.h"
#include "startup/AppProfile.h"
#include "startup/UDM.h"
#include "util/AmountInWords.h"
#include "util/Environment.h"

#include <cmath>

using Pascal::Param;
using Pascal::ParamDefault;
using Pascal::TCallInfo;
using Pascal::VarParam;

namespace {

QString Text(TCallInfo& i, const QString& name)
{
    const TVariant value = i.Value(name);
    return value.IsEmptyOrNull() ? QString() : value.AsString();
}

double DateTimeOf(TCallInfo& i, const char* name)
{
    const TVariant value = i.Value(name);
    return value.IsEmptyOrNull() ? 0.0 : value.AsFloat();
}

// The time of day of a date value: the fraction of the day, whatever the sign of the date.
double DayFraction(double value) { return std::fabs(value - std::trunc(value)); }

// StringReplace of the unit: every occurrence, letters compared without regard to case.
QString ReplaceIgnoringCase(const QString& text, const QString& oldPattern, const QString& newPattern)
{
    if (oldPattern.isEmpty())
        return text;
    QString result = text;
    return result.replace(oldPattern, newPattern, Qt::CaseInsensitive);
}

void AddAmountFunctions(Pascal::TPascalUnit& unit)
{
    const QString S = QStringLiteral("String"), F = QStringLiteral("Float");
    auto amount = [](TCallInfo& i) { return i.Value(QStringLiteral("Summ")).AsFloat(); };
    unit.AddFunction(QStringLiteral("SumToStrRUB"), {Param(QStringLiteral("Summ"), F)}, S, [amount](TCallInfo& i) {
        i.SetResult(RoubleAmountInWords(amount(i)));
    }, QStringLiteral("Сумма прописью в рублях"));
    unit.AddFunction(QStringLiteral("SumToStrUSD"), {Param(QStringLiteral("Summ"), F)}, S, [amount](TCallInfo& i) {
        i.SetResult(DollarAmountInWords(amount(i)));
    }, QStringLiteral("Сумма прописью в долларах"));
    unit.AddFunction(QStringLiteral("SumToStrEUR"), {Param(QStringLiteral("Summ"), F)}, S, [amount](TCallInfo& i) {
        i.SetResult(EuroAmountInWords(amount(i)));
    }, QStringLiteral("Сумма прописью в евро"));
    const TVariant none{QString()};
    unit.AddFunction(QStringLiteral("SumToStr"),
                     {Param(QStringLiteral("Summ"), F), ParamDefault(QStringLiteral("sOne"), S, none),
                      ParamDefault(QStringLiteral("sTwo"), S, none), ParamDefault(QStringLiteral("sTen"), S, none),
                      ParamDefault(QStringLiteral("cOne"), S, none), ParamDefault(QStringLiteral("cTwo"), S, none),
                      ParamDefault(QStringLiteral("cTen"), S, none)},
                     S, [amount](TCallInfo& i) {
                         i.SetResult(AmountInWords(amount(i), Text(i, QStringLiteral("sOne")), Text(i, QStringLiteral("sTwo")), Text(i, QStringLiteral("sTen")), Text(i, QStringLiteral("cTen")),
                                                   Text(i, QStringLiteral("cTwo")), Text(i, QStringLiteral("cOne"))));
                     }, QStringLiteral("Сумма прописью с заданными формами единиц"));
}

void AddDateFunctions(Pascal::TPascalUnit& unit)
{
    const QString D = QStringLiteral("DateTime");
    unit.AddFunction(QStringLiteral("DateOf"), {Param(QStringLiteral("AValue"), D)}, D, [](TCallInfo& i) {
        i.SetResult(TVariant::FromDateTime(std::trunc(DateTimeOf(i, "AValue"))));
    }, QStringLiteral("Дата без времени"));
    unit.AddFunction(QStringLiteral("TimeOf"), {Param(QStringLiteral("Avalue"), D)}, D, [](TCallInfo& i) {
        i.SetResult(TVariant::FromDateTime(DayFraction(DateTimeOf(i, "Avalue"))));
    }, QStringLiteral("Время без даты"));
    unit.AddFunction(QStringLiteral("HourOf"), {Param(QStringLiteral("AValue"), D)}, QStringLiteral("Integer"), [](TCallInfo& i) {
        const qint64 milliseconds = qint64(std::llround(DayFraction(DateTimeOf(i, "AValue")) * 86400000.0));
        i.SetResult(TVariant(qint64(std::min<qint64>(milliseconds / 3600000, 23))));
    }, QStringLiteral("Час, от 0 до 23"));
}

// The script dialogs (ScriptDialogs.h) and the session's progress bar.
void AddDialogFunctions(Pascal::TPascalUnit& unit)
{
    const QString S = QStringLiteral("String"), V = QStringLiteral("Variant"), B = QStringLiteral("Boolean"),
                  I = QStringLiteral("Integer");
    unit.AddFunction(QStringLiteral("InputBoxEx"),
                     {Param(QStringLiteral("Mess"), S), VarParam(QStringLiteral("Value"), V),
                      ParamDefault(QStringLiteral("ValueType"), QStringLiteral("ditType"), TVariant(0))},
                     B, [](TCallInfo& i) {
                         TVariant value = i.Value(QStringLiteral("Value"));
                         const bool confirmed = InputBoxEx(Text(i, QStringLiteral("Mess")), value,
                                                           int(i.Value(QStringLiteral("ValueType")).AsInteger()));
                         if (confirmed)
                             i.SetValue(QStringLiteral("Value"), value);
                         i.SetResult(confirmed);
                     }, QStringLiteral("Запрос одного значения"));
    auto dataSetOf = [](TCallInfo& i) {
        auto* sql = static_cast<TScriptSQL*>(i.ExternalOf(QStringLiteral("ADataSet")).get());
        return sql ? &sql->DataSet() : nullptr;
    };
    unit.AddFunction(QStringLiteral("GridSelect"),
                     {Param(QStringLiteral("ADataSet"), QStringLiteral("TSQL")), ParamDefault(QStringLiteral("Message"), S, TVariant(QString()))},
                     B, [dataSetOf](TCallInfo& i) {
                         i.SetResult(GridSelectDialog(dataSetOf(i), Text(i, QStringLiteral("Message")), false));
                     }, QStringLiteral("Выбор записи из таблицы"));
    unit.AddFunction(QStringLiteral("TreeSelect"),
                     {Param(QStringLiteral("ADataSet"), QStringLiteral("TSQL")), Param(QStringLiteral("ParentField"), S),
                      ParamDefault(QStringLiteral("Message"), S, TVariant(QString())),
                      ParamDefault(QStringLiteral("RootValue"), V, TVariant::Null())},
                     B, [dataSetOf](TCallInfo& i) {
                         TVariant root = i.Value(QStringLiteral("RootValue"));
                         if (root.IsUnassigned())
                             root = TVariant::Null();
                         i.SetResult(TreeSelectDialog(dataSetOf(i), Text(i, QStringLiteral("ParentField")), Text(i, QStringLiteral("Message")), root));
                     }, QStringLiteral("Выбор записи из дерева"));
    unit.AddProcedure(QStringLiteral("ShowProgress"), {Param(QStringLiteral("Value"), I), ParamDefault(QStringLiteral("MaxValue"), I, TVariant(0))},
                      [](TCallInfo& i) {
                          SessionProgress().Show(int(i.Value(QStringLiteral("Value")).AsInteger()),
                                                 int(i.Value(QStringLiteral("MaxValue")).AsInteger()));
                      }, QStringLiteral("Полоса прогресса"));
    unit.AddProcedure(QStringLiteral("HideProgress"), {}, [](TCallInfo&) { SessionProgress().Hide(); },
                      QStringLiteral("Скрыть полосу прогресса"));
    unit.AddProcedure(QStringLiteral("ShowWait"), {ParamDefault(QStringLiteral("Message"), S, TVariant(ScriptText::DefaultWaitMessage()))},
                      [](TCallInfo& i) { ShowWaitWindow(Text(i, QStringLiteral("Message"))); }, QStringLiteral("Окно ожидания"));
    unit.AddProcedure(QStringLiteral("HideWait"), {}, [](TCallInfo&) { HideWaitWindow(); }, QStringLiteral("Закрыть окно ожидания"));
}

}  // namespace

void AddGmdFunctions(Pascal::TPascalUnit& unit, TScriptSession& host)
{
    const QString S = QStringLiteral("String"), B = QStringLiteral("Boolean"), I = QStringLiteral("Integer");

    unit.AddConstant(QStringLiteral("mrOk"), I, TVariant(1));
    unit.AddConstant(QStringLiteral("mrCancel"), I, TVariant(2));
    unit.AddEnumeration(QStringLiteral("ditType"),
                        {{QStringLiteral("ditStr"), 0}, {QStringLiteral("ditInt"), 1}, {QStringLiteral("ditFloat"), 2}, {QStringLiteral("ditDateTime"), 3}});

    unit.AddFunction(QStringLiteral("CurrentBizObject"), {}, S, [](TCallInfo& i) {
        const auto& current = ScriptWindow().CurrentBizObject;
        i.SetResult(TVariant(current ? current() : QString()));
    }, QStringLiteral("Имя объекта активной вкладки главного окна"));
    unit.AddFunction(QStringLiteral("UserID"), {}, I, [&host](TCallInfo& i) { i.SetResult(TVariant(host.DM().UserId())); },
                     QStringLiteral("Идентификатор текущего пользователя"));
    AddDateFunctions(unit);
    unit.AddFunction(QStringLiteral("TableExists"), {Param(QStringLiteral("TableName"), S)}, B, [&host](TCallInfo& i) {
        i.SetResult(host.DM().TableExists(Text(i, QStringLiteral("TableName")).toUpper()));
    }, QStringLiteral("Есть ли таблица в каталоге"));
    unit.AddFunction(QStringLiteral("ColumnExists"), {Param(QStringLiteral("TableName"), S), Param(QStringLiteral("ColumnName"), S)}, B,
                     [&host](TCallInfo& i) { i.SetResult(host.DM().ColumnExists(Text(i, QStringLiteral("TableName")), Text(i, QStringLiteral("ColumnName")))); },
                     QStringLiteral("Есть ли столбец у таблицы"));
    unit.AddProcedure(QStringLiteral("ExportFor"), {Param(QStringLiteral("RecipientID"), I)}, [](TCallInfo& i) {
        ExchangeModule().ExportFor(int(i.Value(QStringLiteral("RecipientID")).AsInteger()));
    }, QStringLiteral("Выгрузка изменений для получателя"));
    unit.AddProcedure(QStringLiteral("ImportAll"), {}, [](TCallInfo&) { ExchangeModule().ImportAll(); },
                      QStringLiteral("Загрузка всех пакетов входящей папки"));
    AddDialogFunctions(unit);
    AddAmountFunctions(unit);
    unit.AddFunction(QStringLiteral("Gen_ID"), {Param(QStringLiteral("ObjectName"), S), ParamDefault(QStringLiteral("Rezervate"), I, TVariant(0))},
                     I, [&host](TCallInfo& i) {
                         i.SetResult(TVariant(host.DM().GenId(Text(i, QStringLiteral("ObjectName")), int(i.Value(QStringLiteral("Rezervate")).AsInteger()))));
                     }, QStringLiteral("Следующий идентификатор счётчика"));
    unit.AddFunction(QStringLiteral("GenerateNewGUID"), {}, S, [](TCallInfo& i) { i.SetResult(TVariant(NewGuidString())); },
                     QStringLiteral("Новый GUID"));
    Pascal::THostParam source = Param(QStringLiteral("S"), S);
    source.Mode = Pascal::THostParam::TMode::Const;
    unit.AddFunction(QStringLiteral("StringReplace"), {source, Param(QStringLiteral("OldPattern"), S), Param(QStringLiteral("NewPattern"), S)}, S,
                     [](TCallInfo& i) { i.SetResult(ReplaceIgnoringCase(Text(i, QStringLiteral("S")), Text(i, QStringLiteral("OldPattern")), Text(i, QStringLiteral("NewPattern")))); },
                     QStringLiteral("Замена всех вхождений без учёта регистра"));
    unit.AddProcedure(QStringLiteral("Abort"), {}, [](TCallInfo&) { throw EAbort(ScriptText::AbortMarker()); },
                      QStringLiteral("Тихое прерывание операции"));
    unit.AddProcedure(QStringLiteral("ShowObject"),
                      {Param(QStringLiteral("BizObjectName"), S), ParamDefault(QStringLiteral("ExtCaption"), S, TVariant(QString()))},
                      [](TCallInfo& i) {
                          const auto& show = ScriptWindow().ShowObject;
                          if (!show)
                              throw Exception(ScriptText::NoMainWindow(QStringLiteral("ShowObject")));
                          show(Text(i, QStringLiteral("BizObjectName")), Text(i, QStringLiteral("ExtCaption")));
                      }, QStringLiteral("Открыть объект в главном окне"));
    unit.AddProcedure(QStringLiteral("internal_RefreshMetaData"), {}, [&host](TCallInfo&) { host.DM().RefreshTableCatalog(); });
    unit.AddFunction(QStringLiteral("AppID"), {}, S, [](TCallInfo& i) { i.SetResult(TVariant(AppName())); },
                     QStringLiteral("Имя профиля приложения"));
    unit.AddVariable(QStringLiteral("StatusText"), S, {}, [](TCallInfo& i) {
        const auto& set = ScriptWindow().SetStatusText;
        if (set)
            set(Text(i, QStringLiteral("Value")));
    }, QStringLiteral("Текст первой панели строки состояния (только запись)"));
}
