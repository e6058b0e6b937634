#pragma once
// What assistive technology (a screen reader, a keyboard user's tools) reads from our widgets:
// names made of words for editors and for buttons that show only a glyph, hints as
// descriptions, and the text a grid cell paints as the text it speaks.

#include <QList>
#include <QString>

class QAbstractItemView;
class QModelIndex;
class QWidget;
class TGridCardView;

// True when text holds no letter and no digit: "…", "▶|" or "✔" says nothing to a listener.
bool IsGlyphText(const QString& text);

// Names an editor after the caption beside it (a record editor row, a dialog field): the editor
// and the widget taking its keys say the caption; a button inside it that shows only a glyph or
// an image says "Выбрать" and the caption; every hint becomes the description of its widget.
void NameEditorControls(QWidget& editor, const QString& caption);

// What a label says of the field it stands for: its text without the mnemonic's "&" and the
// closing colon ("&Город:" says "Город").
QString LabelSpokenText(const QString& labelText);

// Names the controls of a dialog (or any window) under root that have no name of words: a
// label's buddy says the label, a button showing only a glyph or an image says its hint, and
// every hint becomes a description.
void NameDialogControls(QWidget& root);

// The widgets under root that Tab stops at, in the order they were made; an editor that hands
// its focus to a widget inside it counts once, as the editor.
QList<QWidget*> TabStopsOf(QWidget& root);

// Tab moves through widgets in the order given (the order they are read in), whatever order
// they were made or moved in; widgets taking no focus are passed over by Tab as before.
void ChainTabOrder(const QList<QWidget*>& widgets);

// Every hint under root (root included) becomes the accessible description of its widget, where
// the hint is not already the widget's name.
void DescribeByHints(QWidget& root);

// What a cell of view says: the text its delegate paints (a lookup's name, a formatted number or
// date, a check box's caption, an image combo's description), an image by its column's caption,
// a plain check cell "Да" or "Нет", a group row its caption with the count.
QString CellSpokenText(const QAbstractItemView& view, const QModelIndex& index);

// "Да" / "Нет", as a check cell without an editor reads.
QString CheckStateSpokenText(bool checked);

// What a line of a card says: the value it shows, a check "Да" or "Нет".
QString CardSpokenText(const TGridCardView& view, int record, int row);

// Makes the painted cards of every card view readable as a list of cards and their lines
// (installed once, by the first card view).
void InstallCardViewAccessibility();
