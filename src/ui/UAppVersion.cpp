/*
 * Lets the user edit the version number stored in the root row. The number is read and split into
 * parts for the dialog, then packed again and posted if the dialog is confirmed. The number held
 * by the program is set both before the dialog and at the end.
 */
#include "ui/UAppVersion.h"

#include "bizobjects/BOClasses.h"
#include "bizobjects/BizObjectLoader.h"
#include "meta/MetaSchema.h"
#include "startup/AppProfile.h"
#include "ui/UMultiControlDlg.h"
#include "ui/Umain.h"
#include "util/Exceptions.h"

namespace {

// The root row among the object's records. A row that is not there must not be mistaken for
// it: the current record would take the version number otherwise.
void LocateRootRow(TBizObject& object)
{
    const QString root = QString(Meta::RootObjectName);
    if (!object.DataSet().Locate(QString(Meta::ObjectsColumn::ObjName), TVariant(root)))
        throw Exception(QStringLiteral("Запись \"%1\" не найдена в объекте \"%1\"").arg(root));
}

// An empty or null field, or a row the user cleared, counts as 0.
int IntegerOf(const TVariant& value) { return value.IsEmptyOrNull() ? 0 : int(value.AsInteger()); }

}  // namespace

void ActionSetAppVersionExecute(TFmain& main)
{
    TBizObject* object = GetBizObject(*main.DM(), QString(Meta::RootObjectName));
    TDataSet& records = object->DataSet();
    LocateRootRow(*object);
    int number = IntegerOf(records.FieldByName(QString(Meta::ObjectsColumn::SfVersion)).Value());
    SetAppVersionNumber(number);

    const Meta::TAppVersionParts parts = Meta::DecodeAppVersion(number);
    TFMCD dialog(&main);
    dialog.setWindowTitle(QStringLiteral("Версия приложения"));
    dialog.AddRow(QStringLiteral("Major"), TVariant(parts.Major));
    dialog.AddRow(QStringLiteral("Minor"), TVariant(parts.Minor));
    dialog.AddRow(QStringLiteral("Build"), TVariant(parts.Build + 1));
    if (dialog.ShowModal() == 1) {
        // The masks keep Major and Minor within 0..255 and Build within 0..65535, so no part
        // spills into another. Larger entries wrap: a Major of 256 becomes 0.
        number = Meta::EncodeAppVersion(IntegerOf(dialog.GetRowValue(0)) & 0xFF, IntegerOf(dialog.GetRowValue(1)) & 0xFF,
                                        IntegerOf(dialog.GetRowValue(2)) & 0xFFFF);
        // The event loop ran while the dialog was open, so the cursor may have moved. Locating
        // again makes Edit work on the root row, or raises before anything is changed.
        LocateRootRow(*object);
        records.Edit();
        records.FieldByName(QString(Meta::ObjectsColumn::SfVersion)).SetValue(TVariant(number));
        records.Post();
    }
    SetAppVersionNumber(number);
}
