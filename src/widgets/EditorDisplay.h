#pragma once
// How a value reads and looks in a cell that is not being edited: the text of each editor kind
// (list descriptions, lookup texts, check box captions, formatted numbers and dates) and the
// image of image combos and pictures. Shared by the grid cells and the record editor rows.

#include "widgets/EditProperties.h"

#include <QImage>
#include <QPixmap>
#include <QString>

class QPainter;
class QRect;
class QStyleOptionViewItem;

QString EditorDisplayText(const TEditProperties& properties, const TVariant& value);

// The picture stored in bytes (JPEG, PNG or any format Qt reads); a null image when unreadable.
QImage EditorPicture(const QByteArray& bytes);
// The picture's bytes in the properties' format.
QByteArray EditorPictureBytes(const QImage& image, TPictureFormat format);

// Paints value in rect as a cell of this editor kind (check box, image with description,
// stretched picture or text); option gives palette, font and state.
void PaintEditorValue(QPainter& painter, const QStyleOptionViewItem& option, const QRect& rect, const TEditProperties& properties,
                      const TVariant& value);

// The text shown by a lookup combo for key, read from its list source (empty when not found).
QString LookupDisplayText(const TEditProperties& properties, const TVariant& key);
