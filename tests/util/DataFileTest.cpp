/*
 * Checks the data file format from the cipher up to files on disk. Content is compressed with
 * zlib, framed by "ZL" and a 4-byte length, and the whole container is then encrypted with
 * Blowfish; decoding goes the other way. A second implementation of the cipher in this file builds
 * damaged containers and confirms the bytes the codec writes. The in-memory tests use Encode and
 * Decode, while the fixture tests work in a temporary folder and look at what happens to the
 * destination file. Errors are compared by message and by type.
 */
#include "util/DataFileCipher.h"
#include "util/Exceptions.h"
#include "util/dbfs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <cryptopp/blowfish.h>
#include <cryptopp/ripemd.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {
// The default for Encode and Decode. Its case matters: the same words in lower case are refused
// below.
const QByteArray kPassPhrase("HollowCrane");

// An independent rendering of the cipher, block by block as the format describes it, to check
// that the codec writes files that another implementation reads.
class TReferenceCipher {
public:
    // The key is the 32-byte RIPEMD-256 digest of the pass phrase. The start vector is not stored
    // in the file: it is eight 0xFF bytes encrypted with that key, so the key must be set before
    // the block is processed.
    explicit TReferenceCipher(const QByteArray& passPhrase)
    {
        unsigned char key[32];
        CryptoPP::RIPEMD256().CalculateDigest(key, reinterpret_cast<const unsigned char*>(passPhrase.constData()),
                                              size_t(passPhrase.size()));
        FEnc.SetKey(key, 32);
        FDec.SetKey(key, 32);
        memset(FIv, 0xFF, 8);
        FEnc.ProcessBlock(FIv);
    }

    // Works on its own copy of the data and keeps the length. Whole blocks are chained; a
    // remainder of 1 to 7 bytes is XORed with an encrypted block instead of being padded. For 13
    // bytes that means one chained block and 5 XORed bytes.
    QByteArray Encrypt(QByteArray data) const
    {
        unsigned char f[8];
        memcpy(f, FIv, 8);
        auto* p = reinterpret_cast<unsigned char*>(data.data());
        qsizetype i = 0;
        for (; i + 8 <= data.size(); i += 8) {
            unsigned char block[8];
            for (int k = 0; k < 8; ++k)
                block[k] = p[i + k] ^ f[k];
            FEnc.ProcessBlock(block, p + i);
            // The feedback accumulates: each ciphertext block is XORed into f and does not replace
            // it as in ordinary CBC. Before the third block f is IV xor C1 xor C2.
            for (int k = 0; k < 8; ++k)
                f[k] ^= p[i + k];
        }
        unsigned char s[8];
        // Encrypts the feedback left after the last whole block to get the mask for the remainder.
        // If the length is a multiple of 8, the loop below does not run and the mask goes unused.
        FEnc.ProcessBlock(f, s);
        for (int k = 0; i + k < data.size(); ++k)
            p[i + k] ^= s[k];
        return data;
    }

    // The inverse of Encrypt, with the same feedback rule, so both sides hold the same f at each
    // block.
    QByteArray Decrypt(QByteArray data) const
    {
        unsigned char f[8];
        memcpy(f, FIv, 8);
        auto* p = reinterpret_cast<unsigned char*>(data.data());
        qsizetype i = 0;
        for (; i + 8 <= data.size(); i += 8) {
            unsigned char c[8], d[8];
            // The ciphertext block is saved first, since p is overwritten in place and the
            // feedback still needs the original bytes.
            memcpy(c, p + i, 8);
            FDec.ProcessBlock(c, d);
            for (int k = 0; k < 8; ++k) {
                p[i + k] = d[k] ^ f[k];
                f[k] ^= c[k];
            }
        }
        unsigned char s[8];
        // The encryption direction is right here as well: the remainder was XORed with E(f), and
        // XORing with the same mask again restores it.
        FEnc.ProcessBlock(f, s);
        for (int k = 0; i + k < data.size(); ++k)
            p[i + k] ^= s[k];
        return data;
    }

    // One bare block without chaining, used to check the first block by hand. The argument must
    // hold at least 8 bytes.
    QByteArray EncryptBlock(const QByteArray& block) const
    {
        QByteArray out(8, '\0');
        FEnc.ProcessBlock(reinterpret_cast<const unsigned char*>(block.constData()),
                          reinterpret_cast<unsigned char*>(out.data()));
        return out;
    }
    QByteArray Iv() const { return QByteArray(reinterpret_cast<const char*>(FIv), 8); }

private:
    CryptoPP::Blowfish::Encryption FEnc;
    CryptoPP::Blowfish::Decryption FDec;
    // Fixed after construction. Encrypt and Decrypt start from a copy, so one object can process
    // any number of independent messages.
    unsigned char FIv[8];
};

// Rows of a database: repetitive, like the real content.
QByteArray DatabaseLike(qsizetype size)
{
    QByteArray data;
    data.reserve(size);
    // The rows depend on the row number alone, so the same size yields the same bytes in each run.
    for (int row = 0; data.size() < size; ++row)
        data += QStringLiteral("%1;Иванов И.И.;%2;2026-12-%3\n").arg(row).arg(row * 37 % 1000).arg(row % 28 + 1).toUtf8();
    // The cut may fall inside a two-byte UTF-8 letter; this does no harm, as the codec treats the
    // content as bytes.
    data.truncate(size);
    return data;
}

// compressBound gives the largest size the result can have; compress2 then puts the real size into
// the same variable, and the buffer is shrunk to it.
QByteArray Compress(const QByteArray& data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()),
              9);
    out.resize(qsizetype(size));
    return out;
}

// The length is whatever the caller claims and need not fit the stream, which is how the tests
// build false headers. Container(10, {}) is "ZL" followed by 0A 00 00 00 and nothing else.
QByteArray Container(int32_t length, const QByteArray& stream)
{
    QByteArray header("ZL\0\0\0\0", 6);
    qToLittleEndian<int32_t>(length, header.data() + 2);
    return header + stream;
}

// A database file stored without compression: the database header, then the rest.
QByteArray StoredDatabase(const QByteArray& rest) { return QByteArray("SQLite format 3\0", 16) + rest; }

// The stream with one bit of its Adler-32 trailer changed.
QByteArray WithWrongTrailer(QByteArray stream)
{
    stream[stream.size() - 1] = char(stream[stream.size() - 1] ^ 0x01);
    return stream;
}

// Runs the stream encoder between two memory buffers. Errors pass through to the caller.
QByteArray Encode(const QByteArray& plain, const QByteArray& passPhrase = kPassPhrase)
{
    QBuffer source;
    source.setData(plain);
    source.open(QIODevice::ReadOnly);
    QBuffer destination;
    destination.open(QIODevice::WriteOnly);
    EncodeDataStream(source, destination, passPhrase);
    return destination.data();
}

// The counterpart of Encode; when decoding throws, the partial output is lost with the local
// buffer.
QByteArray Decode(const QByteArray& file, const QByteArray& passPhrase = kPassPhrase)
{
    QBuffer source;
    source.setData(file);
    source.open(QIODevice::ReadOnly);
    QBuffer destination;
    destination.open(QIODevice::WriteOnly);
    DecodeDataStream(source, destination, passPhrase);
    return destination.data();
}

// A file that cannot be opened gives the same empty result as an empty file. Tests for which the
// difference matters check existence or size separately.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT macros need a void function, and they leave only this function: the calling test
// continues after a failure here.
void WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(data), data.size());
}

// Returns the message of the program's own exceptions; others pass through. When nothing is
// thrown, the placeholder text matches no expected message, so a missing error shows up as a
// failed comparison.
QString MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}
}  // namespace

TEST(DataFileCodec, RoundTripAtBlockAndPieceBoundaries)
{
    // One below, at and one above the 8-byte cipher block and 4096 bytes, then larger sizes that
    // are no multiple of either.
    for (qsizetype length : {1, 7, 8, 9, 4095, 4096, 4097, 12345, 300001}) {
        const QByteArray plain = DatabaseLike(length);
        const QByteArray encoded = Encode(plain);
        EXPECT_EQ(Decode(encoded), plain) << length;
    }
}

TEST(DataFileCodec, EncodedFileIsTheCiphertextOfTheContainer)
{
    const TReferenceCipher reference(kPassPhrase);
    for (qsizetype length : {1, 100, 4097, 70001}) {
        const QByteArray plain = DatabaseLike(length);
        const QByteArray encoded = Encode(plain);
        // Decrypting with the reference lays the container open, so the framing can be checked
        // without relying on the codec's own decoder.
        const QByteArray container = reference.Decrypt(encoded);
        ASSERT_EQ(container.left(2), QByteArray("ZL")) << length;
        EXPECT_EQ(qFromLittleEndian<int32_t>(container.constData() + 2), length);
        // The zlib stream inflates to the content; the cipher adds nothing to the length.
        uLongf size = uLongf(length);
        QByteArray inflated(length, '\0');
        // The stream starts behind the 6 header bytes. uncompress returns Z_OK only if the stream
        // is complete and its checksum is right.
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                             reinterpret_cast<const Bytef*>(container.constData() + 6), uLong(container.size() - 6)),
                  Z_OK);
        EXPECT_EQ(inflated, plain);
        // The first ciphertext block is E(B xor IV), B the first container block.
        QByteArray first = container.left(8);
        const QByteArray iv = reference.Iv();
        for (int k = 0; k < 8; ++k)
            first[k] = char(first[k] ^ iv[k]);
        EXPECT_EQ(encoded.left(8), reference.EncryptBlock(first));
        EXPECT_EQ(reference.Encrypt(container), encoded);
    }
}

TEST(DataFileCodec, ContainerEndingInAShortRemainderDecodes)
{
    const TReferenceCipher reference(kPassPhrase);
    const QByteArray plain = DatabaseLike(5000);
    QByteArray stream = Compress(plain);
    // Eight consecutive container sizes run through all remainders from 0 to 7 modulo the cipher
    // block, whatever the size of the compressed stream.
    for (int extra = 0; extra < 8; ++extra) {
        // Trailing bytes after the zlib stream are not copied.
        const QByteArray container = Container(int32_t(plain.size()), stream + QByteArray(extra, 'T'));
        EXPECT_EQ(Decode(reference.Encrypt(container)), plain) << extra;
    }
}

TEST(DataFileCodec, CipherPiecesContinueOneMessage)
{
    const QByteArray plain = DatabaseLike(3 * 4096 + 5);
    TDataFileCipher whole(kPassPhrase);
    QByteArray once = plain;
    whole.EncryptAll(once);
    TDataFileCipher pieces(kPassPhrase);
    QByteArray inPieces = plain;
    auto* p = reinterpret_cast<unsigned char*>(inPieces.data());
    // The pieces are 8, 4096 and 8189 bytes of 12293. The first two are whole blocks, so the chain
    // can go on; the last is 1023 blocks and a remainder of 5.
    pieces.Encrypt(p, 8);
    pieces.Encrypt(p + 8, 4096);
    pieces.Encrypt(p + 4104, size_t(inPieces.size() - 4104));
    EXPECT_EQ(inPieces, once);
    EXPECT_EQ(TReferenceCipher(kPassPhrase).Encrypt(plain), once);
    // A short remainder ends the message, since the chain has no full block to continue from.
    // Further data is refused and not encrypted out of step.
    EXPECT_THROW(pieces.Encrypt(p, 8), EStreamError);
}

TEST(DataFileCodec, WrongPassPhraseIsRefused)
{
    const QByteArray plain = DatabaseLike(20000);
    const QByteArray encoded = Encode(plain);
    const QString refused = QStringLiteral("Парольная фраза не подходит к файлу данных");
    EXPECT_EQ(MessageOf([&] { Decode(encoded, "hollowcrane"); }), refused);
    // The type is distinct from other data file errors, so a caller can tell a wrong pass phrase
    // from damage.
    EXPECT_THROW(Decode(encoded, "hollowcrane"), EDataFilePassPhraseError);
    // A file that is no data file at all reads the same way.
    EXPECT_EQ(MessageOf([&] { Decode(DatabaseLike(3000)); }), refused);
}

TEST(DataFileCodec, EmptyContentAndEmptyFile)
{
    // Empty content becomes an empty file without a header, and an empty file decodes to empty
    // content, not to an error.
    EXPECT_EQ(Encode(QByteArray()), QByteArray());
    EXPECT_EQ(Decode(QByteArray()), QByteArray());
}

// Plain containers, each encrypted as a data file and decoded: what comes out, or the error.
TEST(DataFileCodec, MalformedContainers)
{
    const QByteArray content = DatabaseLike(10000);
    const QByteArray stream = Compress(content);
    QByteArray flipped = stream;
    flipped[stream.size() / 2] = char(flipped[stream.size() / 2] ^ 0x55);
    QByteArray badHeader = stream;
    // The low four bits of the first zlib byte name the method, 8 for deflate. 0x79 names method
    // 9, which zlib does not accept.
    badHeader[0] = 0x79;
    // Which message appears depends on the first decrypted bytes. If they show neither "ZL" nor
    // the full database header, the pass phrase counts as wrong; after a matching "ZL", any later
    // fault counts as damage. So "Z" alone is refused as a wrong phrase, while "ZL" alone is
    // invalid data.
    const QString invalid = QStringLiteral("Invalid compressed Data detected.");
    const QString refused = QStringLiteral("Парольная фраза не подходит к файлу данных");
    const struct {
        const char* name;
        QByteArray container;
        QByteArray content;  // expected output when no error is expected
        QString error;
    } cases[] = {
        {"one byte", QByteArray("Z"), {}, refused},
        {"signature only", QByteArray("ZL"), {}, invalid},
        {"length field cut", QByteArray("ZL\x10\x00\x00", 5), {}, invalid},
        {"header without stream", Container(10, {}), {}, invalid},
        // Content stored without compression passes through only when it is a database file.
        {"length 0 is no stored database", Container(0, "abc"), {}, invalid},
        {"negative length is no stored database", Container(-5, "xyz"), {}, invalid},
        {"stored database", StoredDatabase("rows"), StoredDatabase("rows"), {}},
        {"database header cut", QByteArray("SQLite format 3"), {}, refused},
        {"stream ends before the length", Container(int32_t(content.size()) + 1, stream), {}, invalid},
        {"huge length with a short stream", Container(INT32_MAX, stream), {}, invalid},
        {"stream cut in half", Container(int32_t(content.size()), stream.left(stream.size() / 2)), {}, invalid},
        {"stream cut to its header", Container(int32_t(content.size()), stream.left(2)), {}, invalid},
        {"damaged zlib header", Container(int32_t(content.size()), badHeader), {}, invalid},
        {"flipped byte in the deflate data", Container(int32_t(content.size()), flipped), {}, invalid},
        {"random bytes as stream", Container(100, QByteArray(50, '\xA7')), {}, invalid},
        {"length shorter than the stream", Container(100, stream), {}, invalid},
        {"trailer cut", Container(int32_t(content.size()), stream.left(stream.size() - 4)), {}, invalid},
        {"trailer wrong", Container(int32_t(content.size()), WithWrongTrailer(stream)), {}, invalid},
    };
    const TReferenceCipher reference(kPassPhrase);
    for (const auto& c : cases) {
        // The reference cipher encrypts the container, because Encode writes only well-formed
        // ones.
        const QByteArray file = reference.Encrypt(c.container);
        if (c.error.isEmpty()) {
            EXPECT_EQ(Decode(file), c.content) << c.name;
        } else {
            EXPECT_EQ(MessageOf([&] { Decode(file); }), c.error) << c.name;
            // The rows with the pass phrase message pass this check too, so a handler for
            // EDataFileError also catches that error.
            EXPECT_THROW(Decode(file), EDataFileError) << c.name;
        }
    }
}

// Images of several hundred kilobytes are decrypted while they are inflated: the content, the
// stored form and damage far into the stream come out as with a small image.
TEST(DataFileCodec, LargeImagesDecodeWhileTheyAreDecrypted)
{
    // Bytes that hardly compress make a large image of a moderate content.
    QByteArray noisy(900000, '\0');
    // A fixed seed makes the noise the same in each run. The unsigned arithmetic wraps at 32 bits
    // by definition, and the byte is taken from bits 23 to 30 because the low bits of such a
    // generator repeat after short periods.
    uint32_t state = 12345;
    for (char& byte : noisy) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 23);
    }
    const QByteArray stream = Compress(noisy);
    // Makes sure of the premise: if the noise compressed well, the image would be small and the
    // cases below would no longer test a large one.
    ASSERT_GT(stream.size(), 800000);
    QByteArray lateDamage = stream;
    // The damage lies 1000 bytes before the end, so a decoder that works in pieces has already
    // produced most of its output when it meets the error.
    lateDamage[stream.size() - 1000] = char(lateDamage[stream.size() - 1000] ^ 0x55);
    const QString invalid = QStringLiteral("Invalid compressed Data detected.");
    const struct {
        const char* name;
        QByteArray container;
        QByteArray content;
        QString error;
    } cases[] = {
        {"whole content", Container(int32_t(noisy.size()), stream), noisy, {}},
        {"stored database", StoredDatabase(noisy), StoredDatabase(noisy), {}},
        {"length shorter than the stream", Container(70000, stream), {}, invalid},
        {"stream cut near its end", Container(int32_t(noisy.size()), stream.left(stream.size() - 100)), {}, invalid},
        {"damage near the end", Container(int32_t(noisy.size()), lateDamage), {}, invalid},
    };
    const TReferenceCipher reference(kPassPhrase);
    for (const auto& c : cases) {
        const QByteArray file = reference.Encrypt(c.container);
        if (c.error.isEmpty())
            EXPECT_EQ(Decode(file), c.content) << c.name;
        else
            EXPECT_EQ(MessageOf([&] { Decode(file); }), c.error) << c.name;
    }
}

TEST(DataFileCodec, DestinationEndsAtTheLastByteWritten)
{
    const QByteArray plain = DatabaseLike(1000);
    QBuffer source;
    source.setData(Encode(plain));
    source.open(QIODevice::ReadOnly);
    QBuffer destination;
    // The destination starts longer than the result. If the decoder did not cut it, 4000 "#"
    // characters would remain behind the 1000 decoded bytes.
    destination.setData(QByteArray(5000, '#'));
    destination.open(QIODevice::ReadWrite);
    DecodeDataStream(source, destination, kPassPhrase);
    EXPECT_EQ(destination.data(), plain);
}

TEST(DataFileCodec, PassPhraseBytesAreCp1251)
{
    EXPECT_EQ(PassPhraseBytes(QStringLiteral("HollowCrane")), kPassPhrase);
    // One byte for each letter, where UTF-8 would have two and lead to a different key.
    EXPECT_EQ(PassPhraseBytes(QStringLiteral("Пароль")), QByteArray("\xCF\xE0\xF0\xEE\xEB\xFC"));
    // A character without a CP1251 code is an error; replacing it would let different pass phrases
    // produce the same key.
    EXPECT_THROW(PassPhraseBytes(QStringLiteral("键")), EConvertError);
}

// Each test gets its own temporary folder, which is deleted together with the fixture object, so
// fixed file names do not collide between tests.
class DataFileFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FTemp.isValid()); }
    QString Path(const char* name) const { return FTemp.filePath(QString::fromLatin1(name)); }
    QTemporaryDir FTemp;
};

TEST_F(DataFileFiles, RealSqliteDatabaseRoundTripsByteForByte)
{
    const QString database = Path("demo.sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &db), SQLITE_OK);
    // The recursive query counts from 1 to 5000 and inserts one client for each number, which is
    // the count read back at the end.
    const char* schema = "create table clients(id integer primary key, name text, city text, sum real);"
                         "with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000)"
                         " insert into clients select i, 'Клиент ' || i, 'Город ' || (i % 40), i * 1.25 from n;";
    ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before encoding, so that SQLite has finished with the file when it is read as plain
    // bytes.
    sqlite3_close(db);

    EncodeDataFile(database, Path("gmd.mdb"), kPassPhrase);
    DecodeDataFile(Path("gmd.mdb"), Path("ltvjlfnf.mdb"), kPassPhrase);
    const QByteArray original = ReadFile(database);
    ASSERT_GT(original.size(), 100000);
    EXPECT_EQ(ReadFile(Path("ltvjlfnf.mdb")), original);
    // Shows that the content really went through compression: the repetitive rows must shrink to
    // less than half.
    EXPECT_LT(QFileInfo(Path("gmd.mdb")).size(), original.size() / 2);

    ASSERT_EQ(sqlite3_open(QFile::encodeName(Path("ltvjlfnf.mdb")).constData(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // Equal bytes are already proven; the query shows in addition that SQLite accepts the decoded
    // copy as a database.
    ASSERT_EQ(sqlite3_prepare_v2(db, "select count(*), max(name) from clients", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 5000);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(DataFileFiles, MissingSourceLeavesTheDestinationAlone)
{
    WriteFile(Path("work.mdb"), "earlier working copy");
    EXPECT_EQ(MessageOf([&] { DecodeDataFile(Path("absent.mdb"), Path("work.mdb"), kPassPhrase); }),
              QStringLiteral("File \"%1\" not found").arg(Path("absent.mdb")));
    EXPECT_THROW(DecodeDataFile(Path("absent.mdb"), Path("work.mdb"), kPassPhrase), EFOpenError);
    // The source has to be opened before the destination is touched, or the earlier copy would be
    // lost to a mere wrong path.
    EXPECT_EQ(ReadFile(Path("work.mdb")), QByteArray("earlier working copy"));
}

TEST_F(DataFileFiles, EmptyDataFileGivesAnEmptyWorkingCopy)
{
    WriteFile(Path("gmd.mdb"), QByteArray());
    WriteFile(Path("work.mdb"), "old content");
    // The old content must go although there is nothing to write, so an empty result still
    // replaces the destination.
    DecodeDataFile(Path("gmd.mdb"), Path("work.mdb"), kPassPhrase);
    EXPECT_TRUE(QFileInfo::exists(Path("work.mdb")));
    EXPECT_EQ(QFileInfo(Path("work.mdb")).size(), 0);
}

// A decode that fails leaves no partial output: the destination keeps what it held (or stays
// absent), and no half-written file stands beside it.
TEST_F(DataFileFiles, FailedDecodeLeavesTheDestinationAsItWas)
{
    const QByteArray plain = DatabaseLike(200000);
    const QByteArray encoded = Encode(plain);
    // Cut on a block boundary, so every block before the cut decrypts as it was.
    WriteFile(Path("cut.mdb"), encoded.left(encoded.size() / 2 / 8 * 8));
    // Encoded correctly, but with another phrase, so the file itself is undamaged and the error
    // must name the phrase.
    WriteFile(Path("other.mdb"), Encode(plain, "another pass phrase"));
    const struct {
        const char* Name;
        const char* Source;
        QString Message;
    } cases[] = {
        {"damaged", "cut.mdb", QStringLiteral("Invalid compressed Data detected.")},
        {"wrong pass phrase", "other.mdb",
         QStringLiteral("Парольная фраза не подходит к файлу данных \"%1\"").arg(Path("other.mdb"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each source is decoded twice: first to a name that does not exist and must stay absent,
        // then over a file that must keep its content. The pass phrase message also carries the
        // path of the source.
        EXPECT_EQ(MessageOf([&] { DecodeDataFile(Path(c.Source), Path("absent.sqlite"), kPassPhrase); }), c.Message);
        EXPECT_FALSE(QFileInfo::exists(Path("absent.sqlite")));
        WriteFile(Path("work.sqlite"), "earlier content");
        EXPECT_EQ(MessageOf([&] { DecodeDataFile(Path(c.Source), Path("work.sqlite"), kPassPhrase); }), c.Message);
        EXPECT_EQ(ReadFile(Path("work.sqlite")), QByteArray("earlier content"));
        // QDir::Hidden is needed to notice a leftover temporary file whose name starts with a dot.
        // The entries come sorted by name, so they can be compared as a list.
        const QStringList entries = QDir(FTemp.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(entries, (QStringList{QStringLiteral("cut.mdb"), QStringLiteral("other.mdb"), QStringLiteral("work.sqlite")}));
    }
}

// Damage anywhere in a data file is found; the last bytes hold the end of the deflate data and
// its Adler-32 trailer, where a check that stops at the announced length sees nothing. The only
// change that may pass is one in the bits padding the last deflate byte, which the content
// does not depend on: it decodes to the content itself.
TEST(DataFileCodec, EveryBitFlipIsFound)
{
    const QByteArray content = DatabaseLike(6000);
    const QByteArray encoded = Encode(content);
    // The offsets below are counted from 80 bytes before the end, so the file has to be clearly
    // longer than that.
    ASSERT_GT(encoded.size(), 200);
    std::vector<qsizetype> offsets;
    for (qsizetype i = encoded.size() - 80; i < encoded.size(); ++i)
        offsets.push_back(i);
    // Before the last 80 bytes a sample is enough. The step 37 is not a multiple of 8, so the
    // offsets shift within the cipher block: 0, 37 and 74 fall on positions 0, 5 and 2.
    for (qsizetype i = 0; i < encoded.size() - 80; i += 37)
        offsets.push_back(i);
    int found = 0, harmless = 0, flips = 0;
    for (qsizetype offset : offsets) {
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray damaged = encoded;
            // In a whole block one flipped ciphertext bit garbles the entire block after
            // decryption. In the short remainder it flips just the same bit of the plain data,
            // which is where a change in the padding bits can go through unnoticed.
            damaged[offset] = char(damaged[offset] ^ (1 << bit));
            ++flips;
            try {
                const QByteArray decoded = Decode(damaged);
                EXPECT_EQ(decoded, content) << "a flip of bit " << bit << " at " << offset << " decoded to other content";
                EXPECT_LT(offset, encoded.size() - 4) << "a flip in the Adler-32 trailer passed";
                ++harmless;
            } catch (const EDataFileError&) {
                ++found;
            }
        }
    }
    EXPECT_EQ(found + harmless, flips);
    EXPECT_LE(harmless, 7);  // at most the padding bits of one byte
}

TEST_F(DataFileFiles, WorkingCopyIsCreatedAfreshForTheOwnerOnly)
{
    WriteFile(Path("gmd.mdb"), Encode("secret rows"));
    // Someone planted a link at the working copy's name, pointing at a file of their choice.
    WriteFile(Path("victim"), "must stay");
    ASSERT_EQ(symlink(QFile::encodeName(Path("victim")).constData(), QFile::encodeName(Path("work.mdb")).constData()), 0);
    DecodeDataFile(Path("gmd.mdb"), Path("work.mdb"), kPassPhrase);
    // The link itself has to be replaced. Opening the name for writing would follow it and
    // overwrite the file it points to.
    EXPECT_EQ(ReadFile(Path("victim")), QByteArray("must stay"));
    EXPECT_FALSE(QFileInfo(Path("work.mdb")).isSymLink());
    EXPECT_EQ(ReadFile(Path("work.mdb")), QByteArray("secret rows"));
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(Path("work.mdb")).constData(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: 0600 lets the owner read and
    // write and gives group and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A dangling link is replaced in the same way.
    ASSERT_TRUE(QFile::remove(Path("work.mdb")));
    // A dangling link needs its own check, because an existence test follows the link and reports
    // that nothing is there.
    ASSERT_EQ(symlink(QFile::encodeName(Path("nowhere/x")).constData(), QFile::encodeName(Path("work.mdb")).constData()), 0);
    DecodeDataFile(Path("gmd.mdb"), Path("work.mdb"), kPassPhrase);
    EXPECT_EQ(ReadFile(Path("work.mdb")), QByteArray("secret rows"));
}

TEST_F(DataFileFiles, DestinationErrorsNameTheFile)
{
    WriteFile(Path("gmd.mdb"), Encode("rows"));
    ASSERT_TRUE(QDir(FTemp.path()).mkdir(QStringLiteral("folder")));
    const QString folderMessage = MessageOf([&] { DecodeDataFile(Path("gmd.mdb"), Path("folder"), kPassPhrase); });
    // Only the beginning of the message is compared, so whatever follows the file name is left
    // open.
    EXPECT_TRUE(folderMessage.startsWith(QStringLiteral("Cannot create file \"%1\"").arg(Path("folder"))))
        << folderMessage.toStdString();
    EXPECT_THROW(DecodeDataFile(Path("gmd.mdb"), Path("no/such/dir/work.mdb"), kPassPhrase), EFCreateError);
    // Decoding onto the source itself would destroy the data file.
    EXPECT_THROW(DecodeDataFile(Path("gmd.mdb"), Path("gmd.mdb"), kPassPhrase), EFCreateError);
    // Decoded once more after the refusal, to show that the data file was not emptied or changed
    // by the attempt.
    EXPECT_EQ(Decode(ReadFile(Path("gmd.mdb"))), QByteArray("rows"));
}

TEST(DataFileCodec, DataFileMadeEarlierStillDecodes)
{
    // A data file kept from an earlier build pins the key derivation, the mode and the framing.
    const QString folder = QStringLiteral(GMD_FIXTURES_DIR "/datafile/");
    const QByteArray expected = ReadFile(folder + QStringLiteral("content.txt"));
    // ReadFile returns nothing for a missing file, and empty input decodes to empty output.
    // Without this check the test would pass with both fixture files absent.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(Decode(ReadFile(folder + QStringLiteral("content.mdb"))), expected);
}
