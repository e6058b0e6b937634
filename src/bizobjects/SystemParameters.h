#pragma once
// The system parameters that the program fills in every statement of a business object, and
// the session values they come from. The session implements TSessionValues; the object's
// FillSystemParameters asks SystemParameterValue for each parameter of its data set.

#include "util/DateTime.h"
#include "util/Variant.h"

#include <QString>
#include <optional>

// The user context and clock as statements and macros see them.
class TSessionValues {
public:
    virtual ~TSessionValues() = default;
    virtual QString UserLogin() const = 0;
    virtual qint64 UserId() const = 0;
    virtual qint64 UserRoleId() const = 0;
    virtual TDateTime Now() const = 0;
};

// Fixed values: for code that has them at hand, and for tests. Now() is the real clock unless
// a time is given.
class TFixedSessionValues : public TSessionValues {
public:
    TFixedSessionValues(QString login, qint64 userId, qint64 roleId, std::optional<TDateTime> now = std::nullopt)
        : FLogin(std::move(login)), FUserId(userId), FRoleId(roleId), FNow(now)
    {}
    QString UserLogin() const override { return FLogin; }
    qint64 UserId() const override { return FUserId; }
    qint64 UserRoleId() const override { return FRoleId; }
    TDateTime Now() const override;

private:
    QString FLogin;
    qint64 FUserId;
    qint64 FRoleId;
    std::optional<TDateTime> FNow;
};

enum class TSystemParameter {
    UserName,  // "RP_USERNAME": UserLogin
    UserNum,   // "RP_USERNUM": UserId
    RoleId,    // "RP_ROLEID": UserRoleId
    Now,       // "RP_NOW": the current date and time, typed as date-time
};

// The system parameter a statement parameter of this name stands for (the name is compared
// upper-cased), or none.
std::optional<TSystemParameter> SystemParameterByName(const QString& parameterName);

// The value to assign. RP_NOW gives a date-time variant, so the parameter takes that type.
TVariant SystemParameterValue(TSystemParameter parameter, const TSessionValues& session);

// Both steps at once: the value for a parameter of this name, or none when it is no system
// parameter.
std::optional<TVariant> SystemParameterValue(const QString& parameterName, const TSessionValues& session);
