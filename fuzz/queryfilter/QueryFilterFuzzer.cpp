// Feeds arbitrary bytes to the stored server filter reader. Every input must either load or
// raise EQueryFilterFormatError; anything else (a crash, a sanitizer report, another exception)
// is a finding. A filter that loads must save and load back to the same parts, unless a text
// holds a byte the code page leaves undefined, which the writer refuses with EConvertError.
// The loaded condition then goes through the statement split, as the object would use it.

#include "bizobjects/MacroExpansion.h"
#include "bizobjects/QueryFilter.h"
#include "bizobjects/sqlexpression.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

namespace {

void CheckResave(const TQueryFilter& filter)
{
    QByteArray saved;
    try {
        saved = filter.SaveToBytes();
    } catch (const EConvertError&) {
        return;
    }
    TQueryFilter again;
    again.LoadFromBytes(saved);
    if (again.ConditionText() != filter.ConditionText() || again.DisplayText() != filter.DisplayText()
        || again.Criteria() != filter.Criteria())
        std::abort();
}

void UseCondition(const TQueryFilter& filter)
{
    const QString statements[] = {
        QStringLiteral("select * from t where ") + filter.ConditionText(),
        QStringLiteral("select ") + filter.ConditionText(),
    };
    for (const QString& statement : statements) {
        try {
            const TSelectSqlExpression expression(statement);
            const TSelectSqlExpression rebuilt(expression.BuildSQL(filter.DisplayText()));
            (void)rebuilt.BuildCountSQL(filter.DisplayText());
        } catch (const ESqlExpressionError&) {
        }
    }
    const TFixedSessionValues session(filter.DisplayText(), 1, 2, 0.0);
    (void)ExpandSqlMacros(filter.ConditionText(), {{filter.DisplayText(), filter.ConditionText()}}, session);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(bytes), qsizetype(size));
    TQueryFilter filter;
    try {
        filter.LoadFromBytes(input);
    } catch (const EQueryFilterFormatError&) {
        return 0;
    }
    CheckResave(filter);
    UseCondition(filter);
    return 0;
}
