#pragma once
// The component text form: the readable form of a streamed component as field definitions keep
// it in "editproperties",
//
//   object col_CLIENTSPHONE: TGridColumn
//     PropertiesClassName = 'TButtonEditProperties'
//     Properties.Buttons = <
//       item
//         Caption = #1055#1086#1080#1089#1082   // '...' quotes, #nnn characters, '' for a quote
//         Kind = bkText
//       end>
//     Properties.Items.Strings = (
//       'one'
//       'two' + ' more')                        // + joins strings, also across lines
//     Options = [coEditing, coFocusing]           // sets
//     Glyph.Data = {0A0B0C}                        // binary, hexadecimal digits
//     Width = 120                                  // integers ($ for hexadecimal), floats
//   end
//
// ParseComponentText builds the tree; any text that is not this form raises
// EComponentTextError whose message names the line. Nothing in the text is trusted: depths,
// character codes and binary digits are checked.

#include "util/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

GMD_DECLARE_EXCEPTION(EComponentTextError, EReadError)

struct TComponentProperty;

struct TComponentItem {
    int Line = 0;
    QVector<TComponentProperty> Properties;
};

struct TComponentValue {
    enum class TKind { Integer, Float, String, Identifier, Set, Binary, List, Collection };
    TKind Kind = TKind::Integer;
    int Line = 0;
    qint64 Integer = 0;
    double Float = 0;
    QString Text;                   // String, Identifier (dotted names kept whole)
    QStringList SetItems;           // Set
    QByteArray Binary;              // Binary
    QVector<TComponentValue> List;  // List: ( value value ... )
    QVector<TComponentItem> Items;  // Collection: < item ... end item ... end >

    bool IsNumber() const { return Kind == TKind::Integer || Kind == TKind::Float; }
    double Number() const { return Kind == TKind::Integer ? double(Integer) : Float; }
};

struct TComponentProperty {
    int Line = 0;
    QString Name;  // dotted: "Properties.Items.Strings"
    TComponentValue Value;
};

struct TComponentObject {
    int Line = 0;
    QString Keyword;  // object, inherited or inline
    QString Name;     // may be empty
    QString ClassName;
    QVector<TComponentProperty> Properties;
    QVector<TComponentObject> Children;
};

// The one object of the text. A text without the "object ... end" frame is read as the property
// list of an unnamed object, so a field definition may hold just the lines that matter.
TComponentObject ParseComponentText(const QString& text);

// "Строка N: what" - the form of every message about a place in a component text.
QString ComponentTextMessage(int line, const QString& what);
