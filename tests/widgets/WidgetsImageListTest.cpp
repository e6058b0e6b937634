/*
 * These tests drive TImageList, a list of equally sized square images, in memory and through strip
 * files in a temporary folder. The helpers build a test image, encode it as PNG and write it to
 * disk, and a test then asks the list to append it. Checks compare counts, returned values and
 * single pixels, so a wrong order or a partial append shows. Two further tests go through the
 * lists returned by the Create functions and look for blank or repeated images.
 */
#include "widgets/ImageList.h"
#include "WidgetsTestApp.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>
#include <zlib.h>

namespace {

class ImageListTest : public ::testing::Test {
protected:
    // Qt allows QPixmap only with a GUI application in place, so WidgetsTestApp() runs first. A
    // failed assertion here keeps the test body from running.
    void SetUp() override
    {
        WidgetsTestApp();
        ASSERT_TRUE(Dir.isValid());
    }

    QString Path(const QString& name) const { return Dir.filePath(name); }

    // A strip of cells filled with distinct colours: red, green, blue, ...
    static QImage Strip(int cell, int cells, int height = -1)
    {
        // A negative height means square cells. Strip(24, 2) is 48 x 24, while Strip(24, 2, 48) is
        // 48 x 48. Cells from the third on are all blue, so only the first three can be told
        // apart.
        QImage image(cell * cells, height < 0 ? cell : height, QImage::Format_ARGB32);
        for (int i = 0; i < cells; ++i)
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < cell; ++x)
                    image.setPixel(i * cell + x, y, qRgb(i == 0 ? 255 : 0, i == 1 ? 255 : 0, i >= 2 ? 255 : 0));
        return image;
    }

    static QByteArray Png(const QImage& image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    void Write(const QString& name, const QByteArray& bytes) const
    {
        // WriteOnly truncates, so a loop can reuse one name for each case. The destructor closes
        // the file before the list reads it. A failed assertion leaves only this helper, not the
        // calling test.
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // More than an eighth of the pixels must have alpha above 128. For a 16 x 16 image that is
    // over 32 of 256, so a few stray dots still count as blank. A null pixmap gives 0 > 0, which
    // is false.
    static bool HasOpaquePixels(const QPixmap& pixmap)
    {
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128;
        return opaque > image.width() * image.height() / 8;
    }

    // Each test gets its own fixture and so its own folder, which is removed with its contents
    // afterwards. Tests can therefore share file names without seeing each other's files.
    QTemporaryDir Dir;
};

TEST_F(ImageListTest, CompiledInActionImagesHoldTheIndicesTheWindowUses)
{
    std::unique_ptr<TImageList> images(CreateActionsImages());
    EXPECT_EQ(images->CellSize(), 16);
    EXPECT_GE(images->Count(), 132);
    // Holds the images already visited. QImage compares by content, so two indices showing the
    // same picture fail even though the indices differ.
    QVector<QImage> seen;
    for (int index : {ActionImage::Export, ActionImage::EditorPosition, ActionImage::Filter, ActionImage::Operations,
                      ActionImage::Print, ActionImage::Refresh, ActionImage::Excel, ActionImage::Html}) {
        const QPixmap image = images->Pixmap(index);
        ASSERT_FALSE(image.isNull()) << index;
        EXPECT_EQ(image.size(), QSize(16, 16)) << index;
        EXPECT_TRUE(HasOpaquePixels(image)) << "image " << index << " is blank";
        EXPECT_FALSE(seen.contains(image.toImage())) << "image " << index << " repeats another";
        seen.append(image.toImage());
    }
}

TEST_F(ImageListTest, CompiledInListsHaveTheirCellSizeAndNoBlankImage)
{
    struct Case {
        const char* name;
        // Default arguments do not carry over to a function pointer, so the loop passes the parent
        // explicitly. With nullptr no QObject parent owns the list and the unique_ptr can delete
        // it.
        TImageList* (*create)(QObject*);
        int cell;
        int atLeast;
    };
    // The last column is a minimum count. An index is valid only below the count, hence the + 1
    // after FieldImage::Object.
    const Case cases[] = {
        {"ActionsImages", CreateActionsImages, 16, 132},
        {"ILBar24", CreateBar24Images, 24, 40},
        {"ILBar16", CreateBar16Images, 16, FieldImage::Object + 1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TImageList> images(c.create(nullptr));
        EXPECT_EQ(images->CellSize(), c.cell) << c.name;
        EXPECT_GE(images->Count(), c.atLeast) << c.name;
        for (int i = 0; i < images->Count(); ++i) {
            EXPECT_EQ(images->Pixmap(i).size(), QSize(c.cell, c.cell)) << c.name << " " << i;
            EXPECT_TRUE(HasOpaquePixels(images->Pixmap(i))) << c.name << " image " << i << " is blank";
        }
    }
}

TEST_F(ImageListTest, IndicesOutsideTheListGiveNoImage)
{
    // Two cells give the valid indices 0 and 1, so -1 and 2 lie just outside either end.
    TImageList images(16);
    images.AddStrip(Strip(16, 2));
    EXPECT_TRUE(images.Pixmap(-1).isNull());
    EXPECT_TRUE(images.Icon(-1).isNull());
    EXPECT_TRUE(images.Pixmap(2).isNull());
    EXPECT_FALSE(images.Icon(1).isNull());
}

TEST_F(ImageListTest, StripFileAppendsItsCellsInOrder)
{
    TImageList images(16);
    images.AddStrip(Strip(16, 1));  // one image before: the file's cells follow it
    Write(QStringLiteral("A16.IL"), Png(Strip(16, 3)));
    QString why;
    // The result is the number of cells appended, 3, and not the new total of 4.
    EXPECT_EQ(images.TryAddStripFromFile(Path(QStringLiteral("A16.IL")), &why), 3) << why.toStdString();
    ASSERT_EQ(images.Count(), 4);
    // (8, 8) is inside a 16-pixel cell, away from its edges. Comparing with qRgb also requires
    // full opacity.
    EXPECT_EQ(images.Pixmap(1).toImage().pixel(8, 8), qRgb(255, 0, 0));
    EXPECT_EQ(images.Pixmap(2).toImage().pixel(8, 8), qRgb(0, 255, 0));
    EXPECT_EQ(images.Pixmap(3).toImage().pixel(8, 8), qRgb(0, 0, 255));
}

// Every case must leave the one existing image alone, return 0 and give a reason. The throwing
// variant must report the same file with EReadError.
TEST_F(ImageListTest, DamagedStripFilesAppendNothing)
{
    const QByteArray good24 = Png(Strip(24, 2));
    QByteArray flipped = good24;
    // XOR with a nonzero value is certain to change the byte.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5A);
    // A valid PNG header claiming 24 x 200000 pixels (a huge width) and then nothing.
    QByteArray huge = good24.left(33);
    // The first 33 bytes are the 8-byte signature and the whole IHDR chunk. The width is a
    // big-endian number at offset 16.
    qToBigEndian<quint32>(24 * 200000, huge.data() + 16);
    // The chunk checksum covers type and data, 4 + 13 = 17 bytes from offset 12, and is stored at
    // offset 29. Without recomputing it the file would fail on the checksum and never test the
    // width.
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(huge.constData() + 12), 17)), huge.data() + 29);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty file", {}},
        {"not an image", QByteArray("BAR24 image list, version 1\n")},
        {"height of the other list", Png(Strip(16, 3))},
        {"width not a multiple of the cell", Png(Strip(24, 1).copy(0, 0, 30, 24))},
        {"taller than a cell", Png(Strip(24, 2, 48))},
        {"cut in half", good24.left(good24.size() / 2)},
        {"a byte changed inside", flipped},
        {"header claiming a huge width", huge},
        {"another image format",
         [] {
             // The size, 48 x 24, would suit this list, so only the format can be the cause of the
             // refusal.
             QByteArray bytes;
             QBuffer buffer(&bytes);
             buffer.open(QIODevice::WriteOnly);
             Strip(24, 2).save(&buffer, "BMP");
             return bytes;
         }()},
    };
    for (const Case& c : cases) {
        TImageList images(24);
        images.Add(QPixmap(24, 24));
        Write(QStringLiteral("BAR24.IL"), c.bytes);
        QString why;
        EXPECT_EQ(images.TryAddStripFromFile(Path(QStringLiteral("BAR24.IL")), &why), 0) << c.name;
        EXPECT_EQ(images.Count(), 1) << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
        EXPECT_THROW(images.AddStripFromFile(Path(QStringLiteral("BAR24.IL"))), EReadError) << c.name;
    }
}

TEST_F(ImageListTest, EveryFlippedByteEitherKeepsTheStripWholeOrAppendsNothing)
{
    const QByteArray good = Png(Strip(16, 3));
    // Either outcome is accepted for a given byte, but a count of 1 or 2 would mean a strip was
    // appended in part. The list starts empty, so its count must equal the returned value.
    for (int offset = 0; offset < good.size(); ++offset) {
        QByteArray damaged = good;
        damaged[offset] = char(damaged[offset] ^ 0xFF);
        Write(QStringLiteral("A16.IL"), damaged);
        TImageList images(16);
        const int appended = images.TryAddStripFromFile(Path(QStringLiteral("A16.IL")));
        EXPECT_TRUE(appended == 0 || appended == 3) << "offset " << offset << ": " << appended;
        EXPECT_EQ(images.Count(), appended) << "offset " << offset;
    }
}

TEST_F(ImageListTest, MissingStripFileAppendsNothing)
{
    TImageList images(16);
    QString why;
    EXPECT_EQ(images.TryAddStripFromFile(Path(QStringLiteral("A16.IL")), &why), 0);
    EXPECT_EQ(images.Count(), 0);
    // A file that cannot be opened raises EFOpenError, unlike the EReadError for one with bad
    // contents.
    EXPECT_THROW(images.AddStripFromFile(Path(QStringLiteral("A16.IL"))), EFOpenError);
}

TEST_F(ImageListTest, ImagesOfAnotherSizeAreFittedIntoACell)
{
    TImageList images(24);
    QPixmap small(16, 16);
    small.fill(Qt::red);
    QPixmap large(48, 48);
    large.fill(Qt::blue);
    images.Add(small);
    images.Add(large);
    EXPECT_EQ(images.Pixmap(0).size(), QSize(24, 24));
    EXPECT_EQ(images.Pixmap(0).toImage().pixel(12, 12), qRgb(255, 0, 0));
    // The small image is not stretched to the corners: the cell around it stays transparent.
    EXPECT_EQ(qAlpha(images.Pixmap(0).toImage().pixel(0, 0)), 0);
    EXPECT_EQ(images.Pixmap(1).size(), QSize(24, 24));
    // The 48-pixel image must reach the corner of the 24-pixel cell.
    EXPECT_EQ(images.Pixmap(1).toImage().pixel(0, 0), qRgb(0, 0, 255));
}

}  // namespace
