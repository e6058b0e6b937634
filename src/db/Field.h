#pragma once
// TField: one column of a data set's current record, with its presentation (label, width,
// format, visibility), its rules (read-only, required, range) and typed access to the value.
// Setting a value needs the data set in edit or insert state; the validate notification may
// refuse the value by raising, the change notification follows a stored value.

#include "db/FieldKind.h"
#include "util/Variant.h"

#include <QString>

#include <functional>

class TDataSet;
struct TColumnInfo;

class TField {
public:
    TField(TDataSet& dataSet, int column, const TColumnInfo& info);

    TDataSet& DataSet() const { return FDataSet; }
    const QString& FieldName() const { return FName; }
    TFieldKind Kind() const { return FKind; }
    int Size() const { return FSize; }
    // The longest text the column takes, from its declared length; 0 for no limit. A longer text
    // is refused with ERangeError.
    int MaxLength() const { return FMaxLength; }
    int Index() const;       // position among the data set's fields
    QString Origin() const;  // "table.column" when the value comes from a table column
    bool IsBlob() const { return FKind == TFieldKind::Memo || FKind == TFieldKind::Blob; }

    const QString& DisplayLabel() const { return FDisplayLabel.isEmpty() ? FName : FDisplayLabel; }
    void SetDisplayLabel(const QString& label) { FDisplayLabel = label; }
    int DisplayWidth() const { return FDisplayWidth; }
    void SetDisplayWidth(int width) { FDisplayWidth = width; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible) { FVisible = visible; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool Required() const { return FRequired; }
    void SetRequired(bool required) { FRequired = required; }
    const QString& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& format) { FDisplayFormat = format; }
    const QString& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const QString& format) { FEditFormat = format; }
    // Allowed range of integer and float values; both 0 means no range.
    double MinValue() const { return FMinValue; }
    double MaxValue() const { return FMaxValue; }
    void SetMinValue(double value) { FMinValue = value; }
    void SetMaxValue(double value) { FMaxValue = value; }
    // False for computed columns and columns of other tables than the one written back to.
    bool CanModify() const;

    bool IsNull() const;
    TVariant Value() const;
    void SetValue(const TVariant& value);
    void Clear() { SetValue(TVariant::Null()); }
    // The value before the current edit; in browse state the current value.
    TVariant OldValue() const;

    // Null reads as "", 0, false; a text that is not a number or date raises EConvertError.
    QString AsString() const;
    void SetAsString(const QString& text);
    qint64 AsInteger() const;
    void SetAsInteger(qint64 value) { SetValue(TVariant(value)); }
    double AsFloat() const;
    void SetAsFloat(double value) { SetValue(TVariant(value)); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { SetValue(TVariant(value)); }
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value) { SetValue(TVariant::FromDateTime(value)); }
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& value) { SetValue(TVariant(value)); }

    // Text for display (display format, get-text notification) and for editing.
    QString DisplayText() const;
    QString Text() const;
    void SetText(const QString& text);

    std::function<void(TField&)> OnChange;
    std::function<void(TField&)> OnValidate;
    std::function<void(TField&, QString& text, bool displayText)> OnGetText;
    std::function<void(TField&, const QString& text)> OnSetText;

    // The value converted to this field's kind, with its range checked; raises EConvertError or ERangeError.
    TVariant Converted(const TVariant& value) const;
    // A converted text longer than MaxLength() raises ERangeError naming the field and the limit.
    void CheckLength(const TVariant& converted) const;

private:
    friend class TDataSet;
    int Column() const { return FColumn; }
    QString FormattedText(const QString& format) const;

    TDataSet& FDataSet;
    int FColumn;
    QString FName;
    TFieldKind FKind;
    int FSize;
    int FMaxLength = 0;
    QString FOrigin;
    bool FWritable;
    QString FDisplayLabel;
    int FDisplayWidth;
    bool FVisible = true;
    bool FReadOnly = false;
    bool FRequired = false;
    QString FDisplayFormat;
    QString FEditFormat;
    double FMinValue = 0;
    double FMaxValue = 0;
};

// Number text by a format of the "#,##0.00" kind: sections "positive;negative;zero", 0 and #
// digits, "." and "," (the settings' separators are written), quoted literals.
QString FormatFloat(const QString& format, double value);
// Date and time text by a format of the "dd.mm.yyyy hh:nn:ss" kind.
QString FormatDateTime(const QString& format, TDateTime value);
