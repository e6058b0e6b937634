#pragma once
// Conversion between QString and the single-byte Cyrillic code page (windows-1251), for the
// file formats and byte strings that are defined in it.

#include <QByteArray>
#include <QString>

// The cp1251 bytes of a text; characters the code page lacks become "?".
QByteArray ToCp1251(const QString& text);
// As ToCp1251, but raises EConvertError naming the first character the code page lacks.
QByteArray ToCp1251Strict(const QString& text);
// The text of cp1251 bytes; the one unassigned byte (0x98) reads as U+FFFD.
QString FromCp1251(const QByteArray& bytes);
