/*
 * Maps the integer codes kept in the metadata tables to captions, range checks, restriction
 * clauses and version numbers. The functions are independent and share no state. An unknown code
 * or name gives an empty string or false, not an error. The version functions pass one packed
 * integer between them, and the text form is built on the decoder.
 */
#include "meta/MetaSchema.h"

namespace Meta {

QString DataTypeCaption(int dataType)
{
    switch (static_cast<TDataType>(dataType)) {
    case TDataType::Text: return QStringLiteral("Текст");
    case TDataType::Image: return QStringLiteral("Изображение");
    case TDataType::Number: return QStringLiteral("Число");
    case TDataType::Date: return QStringLiteral("Дата");
    case TDataType::Boolean: return QStringLiteral("Логическое");
    }
    return {};
}

bool IsDataType(int dataType) { return dataType >= int(TDataType::Text) && dataType <= int(TDataType::Boolean); }

// A plain range test, which works only while the TEventKind codes run from 1 to 11 without a gap.
bool IsEventKind(int eventKind)
{
    return eventKind >= int(TEventKind::BeforeDelete) && eventKind <= int(TEventKind::FieldValidate);
}

QString SpecialObjectClause(const QString& objectName)
{
    // The blanks are part of the clauses: they are pasted into statements as they stand.
    struct TSpecialObject {
        QLatin1StringView Name;
        QLatin1StringView Clause;
    };
    // Names must be lower case, because the lookup lowers the caller's name first. The limits
    // repeat ObjectListListedBelow, ListedBelow and ReservedRoleIdMax as text, so change both
    // together.
    static constexpr TSpecialObject Special[] = {
        {QLatin1StringView("tavro_object"), QLatin1StringView(" where flags<32769 ")},
        {QLatin1StringView("tavro_users"), QLatin1StringView(" where status<3 ")},
        {QLatin1StringView("tavro_roles"), QLatin1StringView(" where id>10 ")},
        {QLatin1StringView("tavro_views"), QLatin1StringView("  where role>10 ")},
    };
    const QString name = objectName.toLower();
    for (const TSpecialObject& special : Special) {
        if (name == special.Name)
            return special.Clause;
    }
    return {};
}

TAppVersionParts DecodeAppVersion(int versionNumber)
{
    // Unsigned, so that a major number of 128 or more, which makes the int negative, shifts down
    // without sign bits.
    const quint32 bits = static_cast<quint32>(versionNumber);
    return {int((bits >> 24) & 0xFF), int((bits >> 16) & 0xFF), int(bits & 0xFFFF)};
}

int EncodeAppVersion(int major, int minor, int build)
{
    // Parts too large for their field wrap instead of spilling into the next: build 65536 becomes
    // 0. Version 1.2.3 packs to 0x01020003.
    const quint32 bits = (quint32(major & 0xFF) << 24) | (quint32(minor & 0xFF) << 16) | quint32(build & 0xFFFF);
    return static_cast<int>(bits);
}

QString AppVersionText(int versionNumber)
{
    const TAppVersionParts parts = DecodeAppVersion(versionNumber);
    return QStringLiteral("%1.%2.%3").arg(parts.Major).arg(parts.Minor, 2, 10, QLatin1Char('0')).arg(parts.Build);
}

}  // namespace Meta
