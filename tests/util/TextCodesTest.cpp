/*
 * Checks the exchange checksum against fixed values and zlib, and the conversion between Unicode
 * and code page 1251 in its lenient and strict forms.
 */
#include "util/Cp1251.h"
#include "util/Crc32.h"
#include "util/Exceptions.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <zlib.h>

TEST(ExchangeCrc32, KnownValuesAndDifferenceFromTheCommonCrc)
{
    EXPECT_EQ(ExchangeCrc32(QByteArray("abc")), 0xCA6598D0u);
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>("abc"), 3), 0x352441C2u);
    EXPECT_EQ(ExchangeCrc32(QByteArray()), 0u);
    // With a register starting at 0 and no final inversion, leading zero bytes leave no trace.
    EXPECT_EQ(ExchangeCrc32(QByteArray(1, '\0')), 0u);
}

TEST(ExchangeCrc32, EqualsTheCommonCrcStartedAtAllOnesAndInverted)
{
    // The fixed seed makes each run test the same bytes.
    QRandomGenerator random(42);
    for (int size : {1, 7, 95, 1000, 65537}) {
        QByteArray data(size, Qt::Uninitialized);
        for (char& c : data)
            c = static_cast<char>(random.bounded(256));
        // zlib inverts the register on entry and exit. Starting at all ones thus gives an inner
        // register of 0, and the XOR below undoes the final inversion.
        const uLong common = crc32(0xFFFFFFFFu, reinterpret_cast<const Bytef*>(data.constData()), uInt(size));
        EXPECT_EQ(ExchangeCrc32(data), static_cast<uint32_t>(common ^ 0xFFFFFFFFu)) << size;
        // Carrying the register over two halves gives the same as one pass.
        const QByteArray head = data.left(size / 2), tail = data.mid(size / 2);
        EXPECT_EQ(ExchangeCrc32(tail, ExchangeCrc32(head)), ExchangeCrc32(data)) << size;
    }
}

TEST(Cp1251, KnownBytesBothWays)
{
    const QString text = QStringLiteral("Привет, Ёж! №5 €");
    // The literal is split because "\xB95" would be read as one hex escape.
    const QByteArray bytes("\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6! \xB9"
                           "5 \x88");
    EXPECT_EQ(ToCp1251(text), bytes);
    EXPECT_EQ(ToCp1251Strict(text), bytes);
    EXPECT_EQ(FromCp1251(bytes), text);
}

TEST(Cp1251, EveryCyrillicLetterRoundTrips)
{
    QString letters;
    for (char16_t c = 0x0410; c <= 0x044F; ++c)
        letters += QChar(c);
    // Ё and ё lie outside the range of 64 letters above.
    letters += QStringLiteral("Ёё");
    const QByteArray bytes = ToCp1251Strict(letters);
    EXPECT_EQ(bytes.size(), letters.size());
    EXPECT_EQ(FromCp1251(bytes), letters);
}

TEST(Cp1251, CharactersOutsideTheCodePage)
{
    EXPECT_EQ(ToCp1251(QStringLiteral("a日b")), QByteArray("a?b"));
    try {
        ToCp1251Strict(QStringLiteral("ab日"));
        // Without this, a conversion that throws nothing would pass.
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("U+65e5"))) << e.what();
        // Positions count from 1.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("position 3"))) << e.what();
    }
    EXPECT_THROW(ToCp1251Strict(QStringLiteral("x\U0001F600")), EConvertError);
}
