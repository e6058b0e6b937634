// bench_codec: the data file codec against its two primitives over the same bytes.
//
//   bench_codec [MIB]   content size in MiB (default 64)
//
// Makes database-like content (repetitive rows), encodes it to a data file and decodes that into a
// working copy, both through the files as the session does. In the same run it times the
// primitives alone on bytes in memory: the Blowfish single-block transform over the container's
// bytes, deflate at level 9 (encoding) and inflate (decoding). Each figure is the best of several
// runs. The ratios say what the codec adds to its primitives.

#include "util/dbfs.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cryptopp/blowfish.h>
#include <cryptopp/ripemd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {
const QByteArray kPassPhrase("HollowCrane");
constexpr int kRuns = 3;

double BestSeconds(int runs, const std::function<void()>& action)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        action();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

QByteArray DatabaseLike(qsizetype size)
{
    // Rows of a table with a few changing columns, packed in 4 KiB pages like a database file.
    QByteArray data;
    data.reserve(size);
    QByteArray page;
    for (long row = 0; data.size() < size; ++row) {
        page += QStringLiteral("%1|Клиент %2|Город %3|%4.%5|2026-%6-%7|active\n")
                    .arg(row)
                    .arg(row * 7919 % 100000)
                    .arg(row % 113)
                    .arg(row * 37 % 100000)
                    .arg(row % 100, 2, 10, QLatin1Char('0'))
                    .arg(row % 12 + 1)
                    .arg(row % 28 + 1)
                    .toUtf8();
        if (page.size() >= 4000) {
            page.append(4096 - page.size(), '\0');
            data += page;
            page.clear();
        }
    }
    data.truncate(size);
    return data;
}

// A destination that drops what it is given.
class TDiscard : public QIODevice {
public:
    TDiscard() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override { return size; }
};

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(data);
}

void Key(unsigned char (&key)[32])
{
    CryptoPP::RIPEMD256().CalculateDigest(key, reinterpret_cast<const unsigned char*>(kPassPhrase.constData()),
                                          size_t(kPassPhrase.size()));
}

// The Blowfish transform alone over every block of the bytes, in place.
template <typename Cipher>
void BlockTransform(QByteArray& bytes)
{
    unsigned char key[32];
    Key(key);
    Cipher cipher(key, 32);
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    const qsizetype full = bytes.size() / 8 * 8;
    for (qsizetype i = 0; i < full; i += 8)
        cipher.ProcessBlock(p + i);
}

QByteArray Deflate(const QByteArray& content)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(content.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.constData()));
    z.avail_in = uInt(content.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// Inflate alone, into a 4 KiB piece as the codec does, discarding the output.
uLong Inflate(const QByteArray& stream)
{
    z_stream z{};
    inflateInit2(&z, 15);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = uInt(stream.size());
    unsigned char piece[4096];
    int rc;
    do {
        z.next_out = piece;
        z.avail_out = sizeof piece;
        rc = inflate(&z, Z_NO_FLUSH);
    } while (rc == Z_OK);
    const uLong total = z.total_out;
    inflateEnd(&z);
    return total;
}
}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const long mib = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 64;
    QTemporaryDir temp;
    if (!temp.isValid()) {
        std::fprintf(stderr, "bench_codec: cannot make a temporary folder\n");
        return 1;
    }
    const QString databasePath = temp.filePath(QStringLiteral("database.sqlite"));
    const QString dataFilePath = temp.filePath(QStringLiteral("gmd.mdb"));
    const QString workingCopyPath = temp.filePath(QStringLiteral("ltvjlfnf.mdb"));

    const QByteArray content = DatabaseLike(mib * 1024 * 1024);
    WriteFile(databasePath, content);

    const double encode = BestSeconds(kRuns, [&] { EncodeDataFile(databasePath, dataFilePath, kPassPhrase); });
    const double decode = BestSeconds(kRuns, [&] { DecodeDataFile(dataFilePath, workingCopyPath, kPassPhrase); });
    // Context: the same decode with both ends in memory, and writing the working copy's bytes
    // to a new file alone, to tell the codec's share from the file system's.
    const double decodeInMemory = BestSeconds(kRuns, [&] {
        QFile source(dataFilePath);
        source.open(QIODevice::ReadOnly);
        TDiscard discard;
        DecodeDataStream(source, discard, kPassPhrase);
    });
    const double writeOnly = BestSeconds(kRuns, [&] {
        QFile::remove(workingCopyPath);
        QFile file(workingCopyPath);
        file.open(QIODevice::WriteOnly);
        for (qsizetype offset = 0; offset < content.size(); offset += 4096)
            file.write(content.constData() + offset, std::min<qsizetype>(4096, content.size() - offset));
    });
    DecodeDataFile(dataFilePath, workingCopyPath, kPassPhrase);
    if (ReadFile(workingCopyPath) != content) {
        std::fprintf(stderr, "bench_codec: the working copy differs from the content\n");
        return 1;
    }
    const QByteArray dataFile = ReadFile(dataFilePath);

    QByteArray stream;
    const double deflate = BestSeconds(kRuns, [&] { stream = Deflate(content); });
    QByteArray work = dataFile;
    const double encrypt = BestSeconds(kRuns, [&] { BlockTransform<CryptoPP::Blowfish::Encryption>(work); });
    const double decrypt = BestSeconds(kRuns, [&] { BlockTransform<CryptoPP::Blowfish::Decryption>(work); });
    uLong inflated = 0;
    const double inflate = BestSeconds(kRuns, [&] { inflated = Inflate(stream); });
    if (inflated != uLong(content.size())) {
        std::fprintf(stderr, "bench_codec: inflate gave %lu bytes\n", inflated);
        return 1;
    }

    std::printf("content %ld MiB, data file %.2f MiB (compressed stream %.2f MiB)\n", mib, dataFile.size() / 1048576.0,
                stream.size() / 1048576.0);
    std::printf("encode %.3f s: deflate %.3f s + cipher %.3f s\n", encode, deflate, encrypt);
    std::printf("decode %.3f s: cipher %.3f s + inflate %.3f s\n", decode, decrypt, inflate);
    std::printf("decode without writing the working copy %.3f s (%.2f of the primitives); "
                "writing the working copy alone %.3f s\n",
                decodeInMemory, decodeInMemory / (decrypt + inflate), writeOnly);
    std::printf("ratio decode-vs-primitives %.2f goal 1.10\n", decode / (decrypt + inflate));
    std::printf("ratio encode-vs-primitives %.2f goal 1.10\n", encode / (encrypt + deflate));
    return 0;
}
