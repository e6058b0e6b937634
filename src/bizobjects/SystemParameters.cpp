/*
 * Maps a statement parameter's name to a session value in two steps, name to enumerator and
 * enumerator to variant. The lookup by name joins them and keeps "no system parameter" apart from
 * an actual value, so a caller can leave other parameters alone.
 */
#include "bizobjects/SystemParameters.h"

#include <limits>

namespace {

// Identifiers are integers; they keep the integer type a parameter of a 32-bit column expects
// as long as they fit.
TVariant IntegerValue(qint64 value)
{
    // 2147483647 still becomes an int, while 2147483648 stays 64-bit.
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        return TVariant(int(value));
    return TVariant(value);
}

}  // namespace

// Without a fixed time each call reads the clock anew, so two calls may differ.
TDateTime TFixedSessionValues::Now() const { return FNow ? *FNow : ::Now(); }

std::optional<TSystemParameter> SystemParameterByName(const QString& parameterName)
{
    // Upper-casing first lets "rp_now" match as well.
    const QString name = parameterName.toUpper();
    if (name == u"RP_USERNAME")
        return TSystemParameter::UserName;
    if (name == u"RP_USERNUM")
        return TSystemParameter::UserNum;
    if (name == u"RP_ROLEID")
        return TSystemParameter::RoleId;
    if (name == u"RP_NOW")
        return TSystemParameter::Now;
    return std::nullopt;
}

TVariant SystemParameterValue(TSystemParameter parameter, const TSessionValues& session)
{
    switch (parameter) {
    case TSystemParameter::UserName: return TVariant(session.UserLogin());
    case TSystemParameter::UserNum: return IntegerValue(session.UserId());
    case TSystemParameter::RoleId: return IntegerValue(session.UserRoleId());
    case TSystemParameter::Now: return TVariant::FromDateTime(session.Now());
    }
    // Reached only by a value outside the enumerators above.
    return TVariant();
}

std::optional<TVariant> SystemParameterValue(const QString& parameterName, const TSessionValues& session)
{
    const auto parameter = SystemParameterByName(parameterName);
    if (!parameter)
        return std::nullopt;
    return SystemParameterValue(*parameter, session);
}
