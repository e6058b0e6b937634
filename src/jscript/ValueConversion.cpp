/*
 * Carries values between TVariant and the engine's stack in both directions.
 * InstallValueConversion has to run before a Date can cross: it puts the constructor and getTime
 * in the heap stash, where PushVariant and ReadVariant look them up. Strings pass through an
 * encoder and a decoder that treat each UTF-16 unit as a character of its own, and host objects
 * are found through a pointer in a hidden property. On a normal return the stack is as it was,
 * plus the one value that a push function adds.
 */
#include "jscript/ValueConversion.h"

#include <algorithm>

#include <QDateTime>
#include <cmath>
#include <cstring>

namespace {

const char* const DateConstructorKey = "gmdDate";
const char* const DateGetTimeKey = "gmdDateGetTime";

void AppendEngineChar(QByteArray& out, char16_t unit)
{
    // Surrogates take the three-byte branch one by one: 0xD83D becomes ED A0 BD, so a pair fills
    // six bytes, not the four of standard UTF-8.
    if (unit < 0x80) {
        out.append(char(unit));
    } else if (unit < 0x800) {
        out.append(char(0xC0 | (unit >> 6)));
        out.append(char(0x80 | (unit & 0x3F)));
    } else {
        out.append(char(0xE0 | (unit >> 12)));
        out.append(char(0x80 | ((unit >> 6) & 0x3F)));
        out.append(char(0x80 | (unit & 0x3F)));
    }
}

bool IsDateObject(duk_context* ctx, duk_idx_t index)
{
    // The pushes below would make a negative index point at another value, so it is made absolute
    // first.
    index = duk_require_normalize_index(ctx, index);
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -1, DateConstructorKey);
    // The function test comes first because duk_instanceof raises an error when its right side is
    // not callable.
    bool isDate = duk_is_function(ctx, -1) && duk_instanceof(ctx, index, -1);
    duk_pop_2(ctx);
    return isDate;
}

}  // namespace

void InstallValueConversion(duk_context* ctx)
{
    duk_push_heap_stash(ctx);
    duk_get_global_string(ctx, "Date");
    duk_get_prop_string(ctx, -1, "prototype");
    duk_get_prop_string(ctx, -1, "getTime");
    // Index -4 is the stash, below Date, its prototype and getTime. The put consumes getTime and
    // the pop drops the prototype, which leaves Date on top for the put at -2.
    duk_put_prop_string(ctx, -4, DateGetTimeKey);
    duk_pop(ctx);
    duk_put_prop_string(ctx, -2, DateConstructorKey);
    duk_pop(ctx);
}

QByteArray QStringToEngineString(const QString& text)
{
    QByteArray encoded;
    encoded.reserve(text.size() + text.size() / 2);
    for (QChar c : text)
        AppendEngineChar(encoded, c.unicode());
    return encoded;
}

void PushQString(duk_context* ctx, const QString& text)
{
    QByteArray encoded = QStringToEngineString(text);
    // The explicit length keeps a U+0000 inside the text from ending the string early.
    duk_push_lstring(ctx, encoded.constData(), size_t(encoded.size()));
}

QString EngineStringToQString(const char* data, size_t length)
{
    // The engine keeps strings as extended UTF-8: code points up to U+FFFF (lone surrogates
    // included) in at most three bytes, rarer longer forms for code points above.
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    if (std::all_of(p, p + length, [](unsigned char c) { return c < 0x80; }))
        return QString::fromLatin1(data, qsizetype(length));  // ASCII: the same characters
    QString out;
    out.reserve(int(length));
    const unsigned char* end = p + length;
    while (p < end) {
        unsigned char lead = *p;
        // The number of continuation bytes that the lead announces, or -1 when no character can
        // start with it. The chain takes stray continuation bytes 0x80 to 0xBF for two-byte leads,
        // so the next test sets them to -1.
        int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : -1;
        if (lead >= 0x80 && lead < 0xC0)
            extra = -1;
        // Also catches a sequence cut off by the end of the data. Only one byte is skipped, so
        // decoding picks up again at the very next one.
        if (extra < 0 || end - p <= extra) {
            out.append(QChar(0xFFFD));
            ++p;
            continue;
        }
        // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for one, two or three
        // extra bytes. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int i = 1; i <= extra; ++i)
            code = (code << 6) | (p[i] & 0x3F);
        p += extra + 1;
        if (code >= 0x10000 && code <= 0x10FFFF) {
            // U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and whose lower ten bits
            // 0x200 give DE00.
            code -= 0x10000;
            out.append(QChar(char16_t(0xD800 + (code >> 10))));
            out.append(QChar(char16_t(0xDC00 + (code & 0x3FF))));
        } else if (code < 0x10000) {
            // Surrogates that were encoded singly come out singly here, so a pair stands side by
            // side again in the result.
            out.append(QChar(char16_t(code)));
        } else {
            // Four bytes can hold codes up to 0x1FFFFF, beyond the last one UTF-16 can express.
            out.append(QChar(0xFFFD));
        }
    }
    return out;
}

QString ReadQString(duk_context* ctx, duk_idx_t index)
{
    duk_size_t length = 0;
    const char* data = duk_get_lstring(ctx, index, &length);
    // The engine answers null for a value that is not a string, which gives an empty QString.
    return data ? EngineStringToQString(data, length) : QString();
}

void PushVariant(duk_context* ctx, const TVariant& value)
{
    switch (value.Type()) {
    case TVarType::Unassigned: duk_push_undefined(ctx); break;
    case TVarType::Null: duk_push_null(ctx); break;
    case TVarType::Boolean: duk_push_boolean(ctx, value.AsBoolean()); break;
    case TVarType::Smallint:
    case TVarType::Integer:
    case TVarType::Byte:
    case TVarType::Word:
    case TVarType::LongWord:
    case TVarType::Int64: duk_push_number(ctx, double(value.AsInteger())); break;
    case TVarType::Single:
    case TVarType::Double:
    case TVarType::Currency: duk_push_number(ctx, value.AsFloat()); break;
    case TVarType::Date: {
        // Days beyond the years 1 to 9999 have no calendar date here: they arrive as an
        // invalid Date rather than as a wrapped-around one.
        TDateTime days = value.AsDateTime();
        double ms = NAN;
        if (std::isfinite(days) && days > -693594.0 && days < 2958466.0) {
            QDateTime local = DecodeDateTime(days);
            if (local.isValid())
                ms = double(local.toMSecsSinceEpoch());
        }
        duk_push_heap_stash(ctx);
        duk_get_prop_string(ctx, -1, DateConstructorKey);
        // With the stash taken out, the constructor and its argument lie on top as duk_new
        // expects; it replaces both with the Date.
        duk_remove(ctx, -2);
        duk_push_number(ctx, ms);
        duk_new(ctx, 1);
        break;
    }
    case TVarType::String: PushQString(ctx, value.AsString()); break;
    case TVarType::Bytes: {
        QByteArray bytes = value.AsBytes();
        void* buffer = duk_push_fixed_buffer(ctx, duk_size_t(bytes.size()));
        if (!bytes.isEmpty())
            std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
        duk_push_buffer_object(ctx, -1, 0, duk_size_t(bytes.size()), DUK_BUFOBJ_UINT8ARRAY);
        // The Uint8Array keeps its buffer alive, so the plain buffer can leave the stack.
        duk_remove(ctx, -2);
        break;
    }
    }
}

THostObjectPtr HostObjectAt(duk_context* ctx, duk_idx_t index)
{
    if (!duk_is_object(ctx, index))
        return nullptr;
    THostObjectPtr object;
    // The lookup pushes undefined when the key is missing, so the pop below is due either way.
    if (duk_get_prop_literal(ctx, index, DUK_HIDDEN_SYMBOL("gmdHost"))) {  // HostBoxKey, from the literal cache
        auto* box = static_cast<THostObjectPtr*>(duk_get_pointer(ctx, -1));
        if (box)
            object = *box;
    }
    duk_pop(ctx);
    return object;
}

bool ReadVariant(duk_context* ctx, duk_idx_t index, TVariant& value, THostObjectPtr* object)
{
    index = duk_require_normalize_index(ctx, index);
    switch (duk_get_type(ctx, index)) {
    case DUK_TYPE_UNDEFINED:
    case DUK_TYPE_NONE: value = TVariant(); return true;
    case DUK_TYPE_NULL: value = TVariant::Null(); return true;
    case DUK_TYPE_BOOLEAN: value = TVariant(bool(duk_get_boolean(ctx, index))); return true;
    case DUK_TYPE_NUMBER: {
        double number = duk_get_number(ctx, index);
        // Minus zero stays a Double because int would lose its sign. So 3.0 becomes Integer 3,
        // while 2147483648 and NaN stay Double.
        bool integral = std::isfinite(number) && number == std::floor(number) && number >= -2147483648.0 && number <= 2147483647.0
                        && !(number == 0 && std::signbit(number));
        value = integral ? TVariant(int(number)) : TVariant(number);
        return true;
    }
    case DUK_TYPE_STRING: value = TVariant(ReadQString(ctx, index)); return true;
    case DUK_TYPE_BUFFER:
    case DUK_TYPE_OBJECT: {
        if (duk_is_buffer_data(ctx, index)) {
            duk_size_t size = 0;
            const void* data = duk_get_buffer_data(ctx, index, &size);
            // QByteArray copies the bytes here, so the value does not depend on the script's
            // buffer afterwards.
            value = TVariant(QByteArray(static_cast<const char*>(data), qsizetype(size)));
            return true;
        }
        if (duk_get_type(ctx, index) != DUK_TYPE_OBJECT)
            return false;
        if (IsDateObject(ctx, index)) {
            duk_push_heap_stash(ctx);
            duk_get_prop_string(ctx, -1, DateGetTimeKey);
            duk_remove(ctx, -2);
            duk_dup(ctx, index);
            // The call replaces the function and its this value with the result, so one pop
            // restores the stack.
            duk_call_method(ctx, 0);
            double ms = duk_get_number(ctx, -1);
            duk_pop(ctx);
            // An invalid Date, such as PushVariant makes for days out of range, is refused on the
            // way back.
            if (!std::isfinite(ms))
                return false;
            value = TVariant::FromDateTime(EncodeDateTime(QDateTime::fromMSecsSinceEpoch(qint64(ms))));
            return true;
        }
        if (object) {
            if (THostObjectPtr host = HostObjectAt(ctx, index)) {
                // The value is cleared, so the caller learns from object that a host object came.
                // Other paths leave object untouched; pass it in empty.
                value = TVariant();
                *object = std::move(host);
                return true;
            }
        }
        return false;
    }
    default: return false;
    }
}
