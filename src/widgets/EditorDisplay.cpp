/*
 * Turns a cell's value into text or a picture and paints it according to the editor kind, without
 * creating an editor widget. PaintEditorValue draws check boxes, icons and pictures itself and
 * takes other text from EditorDisplayText, which passes numbers, byte sizes and lookups to
 * helpers. Values are matched with SameEditorValue throughout, so a check box, an image item and a
 * lookup key follow the same rule of equality. The functions keep no state between calls: lookups
 * are searched and pictures decoded anew each time. EditorPicture and EditorPictureBytes convert
 * between stored bytes and images.
 */
#include "widgets/EditorDisplay.h"

#include "widgets/EditorValue.h"
#include "widgets/ImageList.h"

#include "db/DataSet.h"
#include "util/Exceptions.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>

namespace {

// The first rule that applies wins: an explicit display format, then two decimals with grouping
// for currency, then a whole number for an integer spin edit, then the general conversion. An
// exception from a conversion is left to EditorDisplayText.
QString NumberText(const TEditProperties& properties, const TVariant& value)
{
    const double number = value.AsFloat();
    if (!properties.DisplayFormat.isEmpty())
        return FormatFloat(properties.DisplayFormat, number);
    if (properties.Kind == TEditorKind::CurrencyEdit)
        return FormatFloat(QStringLiteral(",0.00"), number);
    if (properties.Kind == TEditorKind::SpinEdit && properties.ValueType == TSpinValueType::Integer)
        return QString::number(value.AsInteger());
    return FloatToStr(number);
}

QString BytesText(const QByteArray& bytes)
{
    // The unit is chosen from the exact size before rounding: 1023 gives "(1023 байт)", 1536 gives
    // "(1,5 КБ)" and 1048576 gives "(1,0 МБ)". QString::number writes a point in any locale, hence
    // the replacement with a comma.
    if (bytes.size() < 1024)
        return QStringLiteral("(%1 байт)").arg(bytes.size());
    if (bytes.size() < 1024 * 1024)
        return QStringLiteral("(%1 КБ)").arg(QString::number(bytes.size() / 1024.0, 'f', 1).replace(u'.', u','));
    return QStringLiteral("(%1 МБ)").arg(QString::number(bytes.size() / (1024.0 * 1024.0), 'f', 1).replace(u'.', u','));
}

// The result points into properties.ImageItems, so it must not be kept beyond a change of that
// list. The first matching item wins, and null means no match.
const TImageComboItem* FindImageItem(const TEditProperties& properties, const TVariant& value)
{
    for (const TImageComboItem& item : properties.ImageItems)
        if (SameEditorValue(item.Value, value))
            return &item;
    return nullptr;
}

}  // namespace

QString LookupDisplayText(const TEditProperties& properties, const TVariant& key)
{
    TDataSet* source = properties.ListSource;
    // A missing key or a list source that is not open gives an empty text, not an error.
    if (key.IsEmptyOrNull() || !source || !source->Active())
        return {};
    TField* keyField = source->FindField(properties.KeyFieldNames);
    const QStringList fields = properties.ListFields();
    // The index is clamped to the list: with two fields, 5 selects the second and -1 the first.
    // The empty list is handled beforehand because qBound needs an upper bound not below the lower
    // one.
    TField* shown = fields.isEmpty()
                        ? nullptr
                        : source->FindField(fields.value(qBound(0, properties.ListFieldIndex, int(fields.size()) - 1)));
    if (!keyField || !shown)
        return {};
    TVariantArray values;
    // Record numbers start at 1 and the scan ends at the first match or when ReadRecord returns
    // false. Painting a lookup cell repeats this scan, so its cost grows with the length of the
    // list.
    for (int recNo = 1; source->ReadRecord(recNo, values); ++recNo)
        if (SameEditorValue(values.value(keyField->Index()), key))
            return values.value(shown->Index()).AsString();
    return {};
}

QString EditorDisplayText(const TEditProperties& properties, const TVariant& value)
{
    try {
        // The kinds in this first switch handle empty values themselves: Null may be the very
        // value that stands for unchecked, and a blob has a text for no data. The second switch
        // sees only values that are present.
        switch (properties.Kind) {
        case TEditorKind::CheckBox:
            if (SameEditorValue(value, properties.ValueChecked))
                return properties.DisplayChecked;
            if (SameEditorValue(value, properties.ValueUnchecked))
                return properties.DisplayUnchecked;
            // A value that is neither the checked nor the unchecked one has no text.
            return {};
        case TEditorKind::ImageComboBox: {
            const TImageComboItem* item = FindImageItem(properties, value);
            return item && properties.ShowDescriptions ? item->Description : QString();
        }
        case TEditorKind::LookupComboBox: return LookupDisplayText(properties, value);
        case TEditorKind::Image: return value.IsEmptyOrNull() ? QString() : QStringLiteral("(изображение)");
        case TEditorKind::BlobEdit: return value.IsEmptyOrNull() ? QStringLiteral("(нет данных)") : BytesText(value.AsBytes());
        default: break;
        }
        if (value.IsEmptyOrNull())
            return {};
        switch (properties.Kind) {
        case TEditorKind::SpinEdit:
        case TEditorKind::CalcEdit:
        case TEditorKind::CurrencyEdit: return NumberText(properties, value);
        case TEditorKind::DateEdit:
            if (!properties.DisplayFormat.isEmpty())
                return DecodeDateTime(value.AsDateTime()).toString(properties.DisplayFormat);
            return properties.ShowTime ? DateTimeToStr(value.AsDateTime()) : DateToStr(value.AsDateTime());
        case TEditorKind::Memo: {
            QString text = value.AsString();
            return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        }
        // Other kinds go by the type of the value, so dates and raw bytes stay readable in a plain
        // text column.
        default:
            if (value.IsDateTime())
                return DateTimeToStr(value.AsDateTime());
            if (value.Type() == TVarType::Bytes)
                return BytesText(value.AsBytes());
            return value.AsString();
        }
    } catch (const Exception&) {
        // A string that does not convert, such as "abc" in a number column, is shown as it stands;
        // other values that fail give an empty text.
        return value.IsString() ? value.AsString() : QString();
    }
}

QImage EditorPicture(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    // The data must be set before opening, since QBuffer ignores setData while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A picture of a few dozen bytes cannot claim a huge canvas.
    reader.setAllocationLimit(256);
    QImage image;
    // The allocation limit counts megabytes: 256 is about 8192 by 8192 pixels at four bytes each.
    // A larger picture fails to read just like damaged data, and the caller gets a null image.
    if (!reader.read(&image))
        return {};
    return image;
}

QByteArray EditorPictureBytes(const QImage& image, TPictureFormat format)
{
    QByteArray bytes;
    // A null image becomes an empty array, which EditorPicture turns back into a null image.
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The quality of -1 leaves PNG at its default, and 90 out of 100 applies to JPEG, which is
    // lossy and keeps no transparency.
    image.save(&buffer, format == TPictureFormat::Png ? "PNG" : "JPG", format == TPictureFormat::Png ? -1 : 90);
    return bytes;
}

void PaintEditorValue(QPainter& painter, const QStyleOptionViewItem& option, const QRect& rect, const TEditProperties& properties,
                      const TVariant& value)
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    const QColor textColor = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QRect area = rect.adjusted(3, 1, -3, -1);
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    // The cases below must leave with break and not return, so that the restore at the end gives
    // the caller its painter back unchanged.
    painter.save();
    painter.setFont(option.font);
    painter.setPen(textColor);
    switch (properties.Kind) {
    case TEditorKind::CheckBox: {
        QStyleOptionButton box;
        box.state = option.state & QStyle::State_Enabled ? QStyle::State_Enabled : QStyle::State_None;
        // An empty value is drawn unchecked, and the mixed mark is left for values that match
        // neither setting.
        if (SameEditorValue(value, properties.ValueChecked))
            box.state |= QStyle::State_On;
        else if (SameEditorValue(value, properties.ValueUnchecked) || value.IsEmptyOrNull())
            box.state |= QStyle::State_Off;
        else
            box.state |= QStyle::State_NoChange;
        const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth), style->pixelMetric(QStyle::PM_IndicatorHeight));
        box.rect = QStyle::alignedRect(option.direction, (properties.Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                                       size, area);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, option.widget);
        break;
    }
    case TEditorKind::ImageComboBox: {
        const TImageComboItem* item = FindImageItem(properties, value);
        QRect textArea = area;
        if (item && properties.Images && item->ImageIndex >= 0) {
            const QPixmap image = properties.Images->Pixmap(item->ImageIndex);
            if (!image.isNull()) {
                // Each side is limited separately: a 16 by 16 icon in an area 14 high is drawn 16
                // by 14.
                const QSize size = image.size().boundedTo(area.size());
                const QRect target = QStyle::alignedRect(option.direction, Qt::AlignLeft | Qt::AlignVCenter, size, area);
                painter.drawPixmap(target, image);
                // QRect::right() is the last pixel inside the rectangle, so adding 5 leaves a gap
                // of four pixels. Without an icon the description starts at the left edge of the
                // area.
                textArea.setLeft(target.right() + 5);
            }
        }
        if (item && properties.ShowDescriptions)
            painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                             option.fontMetrics.elidedText(item->Description, Qt::ElideRight, textArea.width()));
        break;
    }
    case TEditorKind::Image: {
        const QImage image = value.IsEmptyOrNull() ? QImage() : EditorPicture(value.AsBytes());
        if (!image.isNull()) {
            QSize size = image.size();
            // Without Stretch a picture is only ever reduced: 200 by 100 in a 100 by 100 area
            // becomes 100 by 50. With Stretch a small one is enlarged too, in its own proportions.
            if (properties.Stretch || size.width() > area.width() || size.height() > area.height())
                size.scale(area.size(), Qt::KeepAspectRatio);
            QRect target(QPoint(0, 0), size);
            target.moveCenter(area.center());
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, image);
        } else if (!value.IsEmptyOrNull()) {
            // Bytes that do not decode are marked with the placeholder text, so the cell does not
            // look empty.
            painter.drawText(area, Qt::AlignCenter, EditorDisplayText(properties, value));
        }
        break;
    }
    case TEditorKind::Memo: {
        const QString text = EditorDisplayText(properties, value);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | (properties.WordWrap ? Qt::TextWordWrap : 0), text);
        break;
    }
    default: {
        const QString text = EditorDisplayText(properties, value);
        Qt::Alignment alignment = properties.Alignment;
        // Exactly left and vertically centred is treated as no choice made, so currency goes to
        // the right. A column set to that same combination on purpose is right-aligned as well.
        if (properties.Kind == TEditorKind::CurrencyEdit && alignment == (Qt::AlignLeft | Qt::AlignVCenter))
            alignment = Qt::AlignRight | Qt::AlignVCenter;
        // Without a vertical flag drawText would put the text at the top of the cell.
        if (!(alignment & Qt::AlignVertical_Mask))
            alignment |= Qt::AlignVCenter;
        // The text is shortened by option.fontMetrics but drawn in option.font, so a caller that
        // changes the font has to update the metrics with it.
        painter.drawText(area, alignment, option.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
        break;
    }
    }
    painter.restore();
}
