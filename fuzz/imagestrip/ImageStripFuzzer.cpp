// Feeds arbitrary bytes, as a strip file beside the executable would hold them, to the image
// lists of both cell sizes. A file is either taken whole (width / cell size images appended, each
// a cell-sized pixmap) or rejected with nothing appended; anything else (a crash, a sanitizer
// report, an exception out of the tolerant reader, a partial append) is a finding.
//
// The decoder checks each chunk's CRC, so the mutator sets the CRCs right after each change:
// otherwise almost every mutation ends at the first chunk and the size checks are never reached.
//
// With GMD_WRITE_SEEDS=<folder> in the environment the fuzzer writes its seeds there (small
// strips of both sizes and one of the wrong height) and stops.

#include "widgets/ImageList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    const struct {
        const char* Name;
        int Width, Height;
    } seeds[] = {{"strip16x2.png", 32, 16}, {"strip24x1.png", 24, 24}, {"wrongheight.png", 16, 20}};
    for (const auto& seed : seeds) {
        QImage image(seed.Width, seed.Height, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(2, 2, seed.Width / 2, seed.Height / 2, Qt::red);
        painter.end();
        if (!image.save(folder + QLatin1Char('/') + QLatin1String(seed.Name), "png", 9))
            std::abort();
    }
}

QString FilePath()
{
    static QTemporaryDir dir;
    static const QString path = dir.path() + QStringLiteral("/strip.png");
    return path;
}

quint32 Crc32(const uint8_t* data, size_t size)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Chunks after the 8-byte signature: length (32, big-endian), type (4), data, CRC of type and data.
void FixChunkCrcs(uint8_t* data, size_t size)
{
    size_t at = 8;
    while (at + 12 <= size) {
        const quint32 length = qFromBigEndian<quint32>(data + at);
        if (length > size - at - 12)
            break;
        qToBigEndian<quint32>(Crc32(data + at + 4, length + 4), data + at + 8 + length);
        at += 12 + length;
    }
}

void Check(TImageList& list, const QString& path)
{
    list.Clear();
    QString why;
    const int added = list.TryAddStripFromFile(path, &why);
    if (added != list.Count() || (added == 0) == why.isEmpty())
        std::abort();
    for (int i = 0; i < list.Count(); ++i)
        if (list.Pixmap(i).size() != QSize(list.CellSize(), list.CellSize()))
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    const QByteArray seeds = qgetenv("GMD_WRITE_SEEDS");
    if (!seeds.isEmpty()) {
        WriteSeeds(QString::fromLocal8Bit(seeds));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QString path = FilePath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(bytes), qint64(size));
    }
    static TImageList list16(16);
    static TImageList list24(24);
    Check(list16, path);
    Check(list24, path);
    return 0;
}

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int /*seed*/)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    FixChunkCrcs(data, size);
    return size;
}
