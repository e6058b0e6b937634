#include "util/Environment.h"

#include <QUuid>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {
// Names are read into a buffer of this many characters, terminator included.
constexpr std::size_t kUserNameCapacity = 40;
}  // namespace

QString EnvironmentValue(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('=')))
        return QString();
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

QString CurrentUserName()
{
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int rc;
    while ((rc = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (rc != 0 || !found || !found->pw_name)
        return QString();
    const QString name = QString::fromLocal8Bit(found->pw_name);
    return name.size() >= qsizetype(kUserNameCapacity) ? QString() : name;
}

QString NewGuidString() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }
