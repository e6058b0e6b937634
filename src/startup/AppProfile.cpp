#include "startup/AppProfile.h"

#include "meta/MetaSchema.h"

namespace {
int GVersionNumber = 0;
bool GVersionRead = false;
}  // namespace

QString AppCaption() { return QStringLiteral("TAVRO™ Marrowgate"); }

QString AppName() { return QStringLiteral("marrowgate"); }

QString AppVersion() { return GVersionRead ? Meta::AppVersionText(GVersionNumber) : QStringLiteral("1.0"); }

int AppVersionNumber() { return GVersionNumber; }

void SetAppVersionNumber(int versionNumber)
{
    GVersionNumber = versionNumber;
    GVersionRead = true;
}

void ResetAppVersion()
{
    GVersionNumber = 0;
    GVersionRead = false;
}
