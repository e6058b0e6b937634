// Feeds arbitrary bytes to the reader of the filter builder's saved criteria. Every input must
// either load or raise EFilterCriteriaError; anything else (a crash, a sanitizer report, another
// exception) is a finding. Criteria that load must save back to the very same bytes. When they
// also fit the fields below, their SQL condition must compile as the condition of one statement
// on a table with those columns: no value may leave its literal.

#include "widgets/FilterCriteria.h"

#include <QByteArray>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>

namespace {

TFilterFields Fields()
{
    auto field = [](const char* name, TFieldKind kind) {
        return TFilterField{QString::fromUtf8(name), QString::fromUtf8(name), kind, DefaultEditProperties(kind)};
    };
    TFilterField status = field("status", TFieldKind::Integer);
    status.Properties.Kind = TEditorKind::ImageComboBox;
    status.Properties.ImageItems = {{TVariant(1), QStringLiteral("Новый"), -1}};
    return TFilterFields({field("title", TFieldKind::String), field("amount", TFieldKind::Float),
                          field("qty", TFieldKind::Integer), field("due", TFieldKind::Date), field("stamp", TFieldKind::DateTime),
                          field("paid", TFieldKind::Boolean), status, field("we\"ird name", TFieldKind::String)});
}

sqlite3* Database()
{
    static sqlite3* db = [] {
        sqlite3* opened = nullptr;
        if (sqlite3_open(":memory:", &opened) != SQLITE_OK
            || sqlite3_exec(opened,
                            "create table t (title text, amount float, qty integer, due datetime, stamp datetime, "
                            "paid integer, status integer, \"we\"\"ird name\" text)",
                            nullptr, nullptr, nullptr)
                   != SQLITE_OK)
            std::abort();
        return opened;
    }();
    return db;
}

void CompileCondition(const QString& condition)
{
    const QByteArray sql = (QStringLiteral("select * from t where ") + condition).toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(Database(), sql.constData(), int(sql.size()), &statement, &tail) != SQLITE_OK || !statement)
        std::abort();
    sqlite3_finalize(statement);
    // One statement: nothing of a value continues after it.
    if (tail != sql.constData() + sql.size())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(bytes), qsizetype(size));
    TFilterNode root;
    try {
        root = LoadFilterCriteria(input);
    } catch (const EFilterCriteriaError&) {
        return 0;
    }
    if (SaveFilterCriteria(root) != input)
        std::abort();
    const TFilterFields fields = Fields();
    try {
        CheckFilterTree(root, fields);
    } catch (const EFilterCriteriaError&) {
        return 0;
    } catch (const EConvertError&) {
        return 0;
    }
    const QString condition = FilterConditionText(root, fields);
    (void)FilterDisplayText(root, fields);
    if (!condition.isEmpty())
        CompileCondition(condition);
    return 0;
}
