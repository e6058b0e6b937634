/*
 * Turns the text form of a component into a TComponentObject tree by recursive descent with one
 * token of lookahead. TLexer cuts the text into tokens and counts lines, while TParser keeps the
 * current token in FToken. A parsing method starts on the first token of its part and leaves
 * FToken on the one after the last. Object, Property and Value call one another for nested parts
 * and hand the depth along. There is no recovery: the first mistake throws EComponentTextError
 * with a line number, and the partly built tree is dropped.
 */
#include "widgets/ComponentText.h"

#include <cctype>

namespace {

// Nesting deeper than this is not a component someone wrote; it ends the reading before the
// recursion can exhaust the stack.
constexpr int MaxDepth = 64;

// Symbol takes every character that starts no other token, so the lexer passes an odd character on
// and the parser refuses it where it does not fit.
enum class TTokenKind { End, Identifier, Integer, Float, String, Symbol, Binary };

// Kind decides which value field is filled; the others keep their defaults. Line is where the
// token starts, which matters for binary data running over several lines.
struct TToken {
    TTokenKind Kind = TTokenKind::End;
    int Line = 1;
    QString Text;  // identifier, string value, symbol character
    qint64 Integer = 0;
    double Float = 0;
    QByteArray Binary;
};

// Words a token for the "found ..." part of a message. Names and symbols are quoted as written,
// but numbers, strings and binary data are told by sort alone, which keeps long literals out of
// the message.
QString Describe(const TToken& token)
{
    switch (token.Kind) {
    case TTokenKind::End: return QStringLiteral("конец текста");
    case TTokenKind::Identifier: return QStringLiteral("'%1'").arg(token.Text);
    case TTokenKind::Integer:
    case TTokenKind::Float: return QStringLiteral("число");
    case TTokenKind::String: return QStringLiteral("строка");
    case TTokenKind::Binary: return QStringLiteral("двоичные данные");
    case TTokenKind::Symbol: return QStringLiteral("'%1'").arg(token.Text);
    }
    return {};
}

class TLexer {
public:
    explicit TLexer(const QString& text) : FText(text) {}

    // At the end of the text FPos stays put, so further calls give End again and the parser may
    // look at it repeatedly.
    TToken Next()
    {
        SkipBlanks();
        TToken token;
        token.Line = FLine;
        if (FPos >= FText.size())
            return token;
        const QChar c = FText[FPos];
        if (c.isLetter() || c == u'_') {
            token.Kind = TTokenKind::Identifier;
            // A dot joins the name only if a letter or underscore follows it: "Items.Strings" is
            // one token, while "end." gives the name "end" and then the symbol '.'.
            const int start = FPos;
            // Dotted names ("Properties.Items.Strings") are one token.
            while (FPos < FText.size()
                   && (FText[FPos].isLetterOrNumber() || FText[FPos] == u'_'
                       || (FText[FPos] == u'.' && FPos + 1 < FText.size()
                           && (FText[FPos + 1].isLetter() || FText[FPos + 1] == u'_'))))
                ++FPos;
            token.Text = FText.mid(start, FPos - start);
            return token;
        }
        // A sign belongs to the number only when a digit or $ follows at once: "-5" is one
        // Integer, "- 5" is a symbol and a number. A '+' before a quote or a blank therefore stays
        // a symbol, as Value needs for joining strings.
        if (c.isDigit()
            || ((c == u'-' || c == u'+') && FPos + 1 < FText.size() && (FText[FPos + 1].isDigit() || FText[FPos + 1] == u'$')))
            return Number(token);
        if (c == u'$')
            return Number(token);
        if (c == u'\'' || c == u'#')
            return String(token);
        if (c == u'{')
            return Binary(token);
        token.Kind = TTokenKind::Symbol;
        token.Text = c;
        ++FPos;
        return token;
    }

private:
    [[noreturn]] void Fail(int line, const QString& what) const { throw EComponentTextError(ComponentTextMessage(line, what)); }

    // Lines are counted by '\n' alone, so CR LF makes one line, the CR passing as a space. A //
    // comment is skipped up to its line break, which the next turn of the loop counts. Strings and
    // binary data are read without coming here, so // inside quotes is plain text.
    void SkipBlanks()
    {
        while (FPos < FText.size()) {
            const QChar c = FText[FPos];
            if (c == u'\n') {
                ++FLine;
                ++FPos;
            } else if (c.isSpace()) {
                ++FPos;
            } else if (c == u'/' && FPos + 1 < FText.size() && FText[FPos + 1] == u'/') {
                while (FPos < FText.size() && FText[FPos] != u'\n')
                    ++FPos;
            } else {
                break;
            }
        }
    }

    // Next calls this with FPos on a digit, a sign or $, so the first character can be read
    // without a bounds check.
    TToken Number(TToken& token)
    {
        const int start = FPos;
        bool negative = false;
        if (FText[FPos] == u'-' || FText[FPos] == u'+') {
            negative = FText[FPos] == u'-';
            ++FPos;
        }
        if (FPos < FText.size() && FText[FPos] == u'$') {
            ++FPos;
            const int digits = FPos;
            while (FPos < FText.size() && isxdigit(FText[FPos].unicode() < 128 ? FText[FPos].toLatin1() : 'g'))
                ++FPos;
            bool ok = false;
            // The digits are taken as a 64-bit pattern, so $FFFFFFFFFFFFFFFF reads as -1. No digit
            // after the $ is an error, and so are more than 16, leading zeros included.
            const quint64 value = FText.mid(digits, FPos - digits).toULongLong(&ok, 16);
            if (!ok || FPos - digits > 16)
                Fail(token.Line, QStringLiteral("неверное шестнадцатеричное число"));
            token.Kind = TTokenKind::Integer;
            token.Integer = negative ? -qint64(value) : qint64(value);
            return token;
        }
        bool isFloat = false;
        while (FPos < FText.size() && FText[FPos].isDigit())
            ++FPos;
        // The point needs a digit on both sides: "1.5" is a Float, but in "1." the number ends at
        // 1 and the point becomes a symbol.
        if (FPos + 1 < FText.size() && FText[FPos] == u'.' && FText[FPos + 1].isDigit()) {
            isFloat = true;
            ++FPos;
            while (FPos < FText.size() && FText[FPos].isDigit())
                ++FPos;
        }
        // The exponent is tried through a separate index, and FPos moves on once a digit is found.
        // "2e3" becomes the Float 2000; in "2e" the letter stays unread and the check below
        // refuses it.
        if (FPos < FText.size() && (FText[FPos] == u'e' || FText[FPos] == u'E')) {
            int at = FPos + 1;
            if (at < FText.size() && (FText[at] == u'+' || FText[at] == u'-'))
                ++at;
            if (at < FText.size() && FText[at].isDigit()) {
                isFloat = true;
                FPos = at;
                while (FPos < FText.size() && FText[FPos].isDigit())
                    ++FPos;
            }
        }
        const QString text = FText.mid(start, FPos - start);
        // Without this check "12px" would split into the number 12 and the name px, and the
        // mistake would surface later under a less fitting message.
        if (FPos < FText.size() && (FText[FPos].isLetter() || FText[FPos] == u'_'))
            Fail(token.Line, QStringLiteral("неверное число '%1%2'").arg(text, FText[FPos]));
        bool ok = false;
        if (isFloat) {
            token.Kind = TTokenKind::Float;
            token.Float = text.toDouble(&ok);
        } else {
            token.Kind = TTokenKind::Integer;
            // A decimal integer has to fit qint64: 9223372036854775807 passes, one more clears ok
            // and is refused below.
            token.Integer = text.toLongLong(&ok);
        }
        if (!ok)
            Fail(token.Line, QStringLiteral("неверное число '%1'").arg(text));
        return token;
    }

    // 'text', #nnn and #$hh parts written together form one string.
    TToken String(TToken& token)
    {
        // The token goes on as long as a quote or # follows directly, so 'a'#10'b' is one string
        // of three characters. A blank ends it; in a list, strings set apart by blanks are
        // separate elements.
        token.Kind = TTokenKind::String;
        while (FPos < FText.size()) {
            const QChar c = FText[FPos];
            if (c == u'\'') {
                ++FPos;
                for (;;) {
                    // A quoted part has to close on its own line, which is also why no line
                    // counting is needed in this method.
                    if (FPos >= FText.size() || FText[FPos] == u'\n' || FText[FPos] == u'\r')
                        Fail(token.Line, QStringLiteral("строка не закрыта"));
                    if (FText[FPos] == u'\'') {
                        // A doubled quote must be tested before the closing one: 'It''s' gives
                        // It's instead of ending after It.
                        if (FPos + 1 < FText.size() && FText[FPos + 1] == u'\'') {
                            token.Text += u'\'';
                            FPos += 2;
                            continue;
                        }
                        ++FPos;
                        break;
                    }
                    token.Text += FText[FPos++];
                }
            } else if (c == u'#') {
                ++FPos;
                int base = 10;
                if (FPos < FText.size() && FText[FPos] == u'$') {
                    base = 16;
                    ++FPos;
                }
                const int start = FPos;
                // In base 10 the run stops at a letter, in base 16 it takes A to F too: #1055 is
                // U+041F and #$41 is 'A'. The test for codes below 128 comes first because
                // isxdigit is undefined for negative char values.
                while (FPos < FText.size() && FText[FPos].unicode() < 128 && isxdigit(FText[FPos].toLatin1())
                       && (base == 16 || FText[FPos].isDigit()))
                    ++FPos;
                bool ok = false;
                const uint code = FText.mid(start, FPos - start).toUInt(&ok, base);
                // Surrogate codes and codes above 0x10FFFF are not characters in Unicode, so they
                // are refused before the conversion.
                if (!ok || FPos - start > 8 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                    Fail(token.Line, QStringLiteral("неверный код символа после '#'"));
                // A code above 0xFFFF takes two QChars, so it goes through UTF-32 and not through
                // a single QChar.
                const char32_t character = code;
                token.Text += QString::fromUcs4(&character, 1);
            } else {
                break;
            }
        }
        return token;
    }

    // Digits are paired into bytes: high keeps the first digit until the second arrives, and -1
    // means none is waiting. "0A" gives 0 * 16 + 10 = 10. Blanks may stand even inside a pair, and
    // {} gives empty data.
    TToken Binary(TToken& token)
    {
        token.Kind = TTokenKind::Binary;
        ++FPos;
        int high = -1;
        for (;;) {
            if (FPos >= FText.size())
                Fail(token.Line, QStringLiteral("двоичные данные не закрыты '}'"));
            const QChar c = FText[FPos++];
            if (c == u'}')
                break;
            // SkipBlanks does not see these line breaks, so they are counted here; otherwise later
            // tokens would report lines that are too low.
            if (c == u'\n') {
                ++FLine;
                continue;
            }
            if (c.isSpace())
                continue;
            const int digit = c.unicode() < 128 && isxdigit(c.toLatin1()) ? QString(c).toInt(nullptr, 16) : -1;
            if (digit < 0)
                Fail(FLine, QStringLiteral("неверный символ '%1' в двоичных данных").arg(c));
            if (high < 0) {
                high = digit;
            } else {
                token.Binary.append(char(high * 16 + digit));
                high = -1;
            }
        }
        if (high >= 0)
            Fail(token.Line, QStringLiteral("нечётное число цифр в двоичных данных"));
        return token;
    }

    // A reference, not a copy: the text must outlive the lexer and the parser that holds it.
    const QString& FText;
    int FPos = 0;
    int FLine = 1;
};

class TParser {
public:
    // Reading the first token here lets the methods look at FToken at once. A malformed first
    // token therefore already throws from the constructor.
    explicit TParser(const QString& text) : FLexer(text) { Advance(); }

    TComponentObject Read()
    {
        TComponentObject object;
        if (IsObjectKeyword()) {
            object = Object(0);
        } else {
            // Without a frame the parts are read at depth 1, just as inside an object at depth 0.
            // An empty text gives an object with no properties and no error.
            object.Line = FToken.Line;
            object.Keyword = QStringLiteral("object");
            while (FToken.Kind != TTokenKind::End) {
                if (IsObjectKeyword())
                    object.Children.append(Object(1));
                else
                    object.Properties.append(Property(1));
            }
        }
        if (FToken.Kind != TTokenKind::End)
            Fail(QStringLiteral("после 'end' ожидается конец текста, найдено %1").arg(Describe(FToken)));
        return object;
    }

private:
    [[noreturn]] void Fail(const QString& what) const { throw EComponentTextError(ComponentTextMessage(FToken.Line, what)); }
    void Advance() { FToken = FLexer.Next(); }
    bool IsSymbol(QChar c) const { return FToken.Kind == TTokenKind::Symbol && FToken.Text == c; }
    // The token must be an Identifier, so a quoted 'end' is no keyword, and neither is a dotted
    // name such as "end.x", which is a single token.
    bool IsWord(const char* word) const
    {
        return FToken.Kind == TTokenKind::Identifier && FToken.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool IsObjectKeyword() const { return IsWord("object") || IsWord("inherited") || IsWord("inline"); }
    void Expect(QChar c, const QString& after)
    {
        if (!IsSymbol(c))
            Fail(QStringLiteral("ожидается '%1' %2, найдено %3").arg(c).arg(after, Describe(FToken)));
        Advance();
    }
    // Depth 64 still passes and 65 throws. Object and Value both check, and as every cycle of
    // calls runs through one of them, Property needs no check of its own.
    void CheckDepth(int depth) const
    {
        if (depth > MaxDepth)
            Fail(QStringLiteral("слишком глубокая вложенность"));
    }

    TComponentObject Object(int depth)
    {
        CheckDepth(depth);
        TComponentObject object;
        object.Line = FToken.Line;
        object.Keyword = FToken.Text.toLower();
        Advance();
        if (FToken.Kind != TTokenKind::Identifier)
            Fail(QStringLiteral("ожидается имя или класс объекта, найдено %1").arg(Describe(FToken)));
        // Whether this is the name or the class shows only at the next token: with ':' it is the
        // name, without it the class, and Name stays empty.
        QString first = FToken.Text;
        Advance();
        if (IsSymbol(u':')) {
            Advance();
            if (FToken.Kind != TTokenKind::Identifier)
                Fail(QStringLiteral("ожидается класс объекта после ':', найдено %1").arg(Describe(FToken)));
            object.Name = first;
            object.ClassName = FToken.Text;
            Advance();
        } else {
            object.ClassName = first;
        }
        // The number is checked for its form and then dropped; Children keeps the order of the
        // text.
        if (IsSymbol(u'[')) {  // the position of an inherited child
            Advance();
            if (FToken.Kind != TTokenKind::Integer)
                Fail(QStringLiteral("ожидается номер в '[ ]'"));
            Advance();
            Expect(u']', QStringLiteral("после номера"));
        }
        const int line = object.Line;
        while (!IsWord("end")) {
            if (FToken.Kind == TTokenKind::End)
                Fail(QStringLiteral("ожидается 'end' (чтобы закрыть '%1' в строке %2)").arg(object.Keyword).arg(line));
            if (IsObjectKeyword())
                object.Children.append(Object(depth + 1));
            else
                object.Properties.append(Property(depth + 1));
        }
        Advance();
        return object;
    }

    TComponentProperty Property(int depth)
    {
        TComponentProperty property;
        property.Line = FToken.Line;
        // Refusing "item" here makes a forgotten "end" inside a collection show up at the next
        // item, instead of "item" being taken for a property name.
        if (FToken.Kind != TTokenKind::Identifier || IsWord("end") || IsWord("item"))
            Fail(QStringLiteral("ожидается имя свойства, найдено %1").arg(Describe(FToken)));
        property.Name = FToken.Text;
        Advance();
        Expect(u'=', QStringLiteral("после имени свойства ") + property.Name);
        property.Value = Value(depth);
        return property;
    }

    TComponentValue Value(int depth)
    {
        CheckDepth(depth);
        TComponentValue value;
        value.Line = FToken.Line;
        // Values of one token, and joined strings, return from within the switch. A Symbol leaves
        // it for the bracketed forms below.
        switch (FToken.Kind) {
        case TTokenKind::Integer:
            value.Kind = TComponentValue::TKind::Integer;
            value.Integer = FToken.Integer;
            Advance();
            return value;
        case TTokenKind::Float:
            value.Kind = TComponentValue::TKind::Float;
            value.Float = FToken.Float;
            Advance();
            return value;
        case TTokenKind::String:
            value.Kind = TComponentValue::TKind::String;
            value.Text = FToken.Text;
            Advance();
            while (IsSymbol(u'+')) {
                Advance();
                if (FToken.Kind != TTokenKind::String)
                    Fail(QStringLiteral("ожидается строка после '+', найдено %1").arg(Describe(FToken)));
                value.Text += FToken.Text;
                Advance();
            }
            return value;
        case TTokenKind::Identifier:
            // A keyword here means the value was left out. If "end" after "Width =" were taken as
            // the value, its object would stay open and the error would appear far from its cause.
            if (IsWord("end") || IsWord("item") || IsObjectKeyword())
                Fail(QStringLiteral("ожидается значение свойства, найдено %1").arg(Describe(FToken)));
            value.Kind = TComponentValue::TKind::Identifier;
            value.Text = FToken.Text;
            Advance();
            return value;
        case TTokenKind::Binary:
            value.Kind = TComponentValue::TKind::Binary;
            value.Binary = FToken.Binary;
            Advance();
            return value;
        case TTokenKind::End: Fail(QStringLiteral("ожидается значение свойства, найден конец текста"));
        case TTokenKind::Symbol: break;
        }
        if (IsSymbol(u'[')) {
            value.Kind = TComponentValue::TKind::Set;
            Advance();
            if (!IsSymbol(u']')) {
                // A comma demands another element, so [a, ] is refused while [] passes the test
                // above. Numbers are kept as decimal text: $10 becomes "16".
                for (;;) {
                    if (FToken.Kind != TTokenKind::Identifier && FToken.Kind != TTokenKind::Integer)
                        Fail(QStringLiteral("ожидается элемент множества, найдено %1").arg(Describe(FToken)));
                    value.SetItems << (FToken.Kind == TTokenKind::Integer ? QString::number(FToken.Integer) : FToken.Text);
                    Advance();
                    if (!IsSymbol(u','))
                        break;
                    Advance();
                }
            }
            Expect(u']', QStringLiteral("в конце множества"));
            return value;
        }
        if (IsSymbol(u'(')) {
            value.Kind = TComponentValue::TKind::List;
            Advance();
            while (!IsSymbol(u')')) {
                // Value would refuse both tokens too, but this message names the line of the
                // bracket left open. Elements follow one another without commas.
                if (FToken.Kind == TTokenKind::End || IsWord("end"))
                    Fail(QStringLiteral("ожидается ')' (чтобы закрыть '(' в строке %1)").arg(value.Line));
                value.List.append(Value(depth + 1));
            }
            Advance();
            return value;
        }
        if (IsSymbol(u'<')) {
            value.Kind = TComponentValue::TKind::Collection;
            Advance();
            while (!IsSymbol(u'>')) {
                if (!IsWord("item"))
                    Fail(QStringLiteral("ожидается 'item' или '>', найдено %1").arg(Describe(FToken)));
                TComponentItem item;
                item.Line = FToken.Line;
                Advance();
                if (IsSymbol(u'[')) {  // an item's index in an ordered collection
                    Advance();
                    if (FToken.Kind != TTokenKind::Integer)
                        Fail(QStringLiteral("ожидается номер в '[ ]'"));
                    Advance();
                    Expect(u']', QStringLiteral("после номера"));
                }
                while (!IsWord("end")) {
                    if (FToken.Kind == TTokenKind::End)
                        Fail(QStringLiteral("ожидается 'end' (чтобы закрыть 'item' в строке %1)").arg(item.Line));
                    item.Properties.append(Property(depth + 1));
                }
                Advance();
                value.Items.append(item);
            }
            Advance();
            return value;
        }
        Fail(QStringLiteral("ожидается значение свойства, найдено %1").arg(Describe(FToken)));
    }

    TLexer FLexer;
    TToken FToken;
};

}  // namespace

QString ComponentTextMessage(int line, const QString& what)
{
    // The text goes in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("Ошибка в тексте свойств, строка %1: %2").arg(line).arg(what);
}

TComponentObject ParseComponentText(const QString& text)
{
    TParser parser(text);
    return parser.Read();
}
