/*
 * Keeps square images in one indexed list and fills it from single pixmaps or from PNG strips cut
 * into cells. A strip file goes through ReadStripFile, which checks and decodes it to a QImage,
 * and then through AddStrip, which turns the cells into pixmaps. ReadProgramImagesAhead can start
 * that read on other threads; CreateFromResource later picks up the result from a map guarded by a
 * mutex, or reads the strip itself when none is waiting.
 */
#include "widgets/ImageList.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <future>
#include <map>
#include <mutex>

TImageList::TImageList(int cellSize, QObject* owner) : QObject(owner), FCellSize(cellSize) {}

QPixmap TImageList::Pixmap(int index) const
{
    if (index < 0 || index >= FImages.size())
        return {};
    return FImages[index];
}

QIcon TImageList::Icon(int index) const
{
    const QPixmap image = Pixmap(index);
    return image.isNull() ? QIcon() : QIcon(image);
}

void TImageList::Add(const QPixmap& image)
{
    if (image.size() == QSize(FCellSize, FCellSize)) {
        FImages.append(image);
    } else {
        // Images of another size are centred in a cell, scaled down only when larger.
        QPixmap cell(FCellSize, FCellSize);
        // A new pixmap has undefined content, so the margin around a smaller image must be cleared
        // first.
        cell.fill(Qt::transparent);
        QPainter painter(&cell);
        const QPixmap fitted = image.width() > FCellSize || image.height() > FCellSize
                                   ? image.scaled(FCellSize, FCellSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                   : image;
        // In a 16-pixel cell a 10x6 image lands at (3, 5); a 32x16 one is first scaled to 16x8 and
        // lands at (0, 4).
        painter.drawPixmap((FCellSize - fitted.width()) / 2, (FCellSize - fitted.height()) / 2, fitted);
        painter.end();
        FImages.append(cell);
    }
    emit Changed();
}

void TImageList::Clear()
{
    FImages.clear();
    emit Changed();
}

// Every check comes before the first append, so a strip that raises leaves the list as it was and
// sends no Changed.
void TImageList::AddStrip(const QImage& strip)
{
    if (strip.isNull())
        throw EInvalidImageStrip(QStringLiteral("Image strip: no image"));
    if (strip.height() != FCellSize)
        throw EInvalidImageStrip(
            QStringLiteral("Image strip: height %1 is not the cell size %2").arg(strip.height()).arg(FCellSize));
    // With 16-pixel cells a width of 48 gives 3 images, while 40 leaves a remainder of 8 and is
    // rejected.
    if (strip.width() <= 0 || strip.width() % FCellSize != 0)
        throw EInvalidImageStrip(
            QStringLiteral("Image strip: width %1 is not a multiple of %2").arg(strip.width()).arg(FCellSize));
    const int cells = strip.width() / FCellSize;
    if (cells > MaxStripImages)
        throw EInvalidImageStrip(QStringLiteral("Image strip: %1 images, more than %2").arg(cells).arg(MaxStripImages));
    const QImage argb = strip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FImages.reserve(FImages.size() + cells);
    for (int i = 0; i < cells; ++i)
        FImages.append(QPixmap::fromImage(argb.copy(i * FCellSize, 0, FCellSize, FCellSize)));
    // Sent once for the whole strip, so a listener that rebuilds itself does so once and not per
    // cell.
    emit Changed();
}

void TImageList::AddStripFromFile(const QString& path) { AddStrip(ReadStripFile(path, FCellSize)); }

QImage TImageList::ReadStripFile(const QString& path, int cellSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    if (file.size() > MaxStripFileSize)
        throw EInvalidImageStrip(QStringLiteral("Image strip \"%1\": file larger than %2 bytes").arg(path).arg(MaxStripFileSize));
    // The header is checked before anything is decoded, so a file claiming a huge picture
    // allocates nothing.
    QImageReader reader(&file, "png");
    // Keeps the reader to the PNG format named above instead of letting it pick another from the
    // content.
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead())
        throw EInvalidImageStrip(QStringLiteral("Image strip \"%1\": not a PNG image").arg(path));
    const QSize size = reader.size();
    // A size the reader cannot tell comes back as -1 by -1 and is rejected here too.
    if (size.height() != cellSize)
        throw EInvalidImageStrip(
            QStringLiteral("Image strip \"%1\": height %2 is not the cell size %3").arg(path).arg(size.height()).arg(cellSize));
    if (size.width() <= 0 || size.width() % cellSize != 0 || size.width() / cellSize > MaxStripImages)
        throw EInvalidImageStrip(QStringLiteral("Image strip \"%1\": width %2 is not a multiple of %3 up to %4 images")
                                     .arg(path)
                                     .arg(size.width())
                                     .arg(cellSize)
                                     .arg(MaxStripImages));
    QImage strip;
    // The limits were checked on the header's size, so the decoded picture must have that same
    // size.
    if (!reader.read(&strip) || strip.size() != size)
        throw EInvalidImageStrip(QStringLiteral("Image strip \"%1\": %2").arg(path, reader.errorString()));
    return strip;
}

int TImageList::TryAddStripFromFile(const QString& path, QString* why)
{
    // The number appended is the growth of the list, since AddStripFromFile returns nothing.
    const int before = Count();
    try {
        AddStripFromFile(path);
    } catch (const Exception& e) {
        if (why)
            *why = e.Message();
        return 0;
    }
    return Count() - before;
}

// The resource lives in a static library; naming its initialiser keeps the linker from dropping it.
int qInitResources_widgets_icons();

namespace {

void InitialiseResources()
{
    // A static local is initialised once even when several threads arrive together, so the
    // resource is registered a single time.
    static const bool initialised = [] {
        qInitResources_widgets_icons();
        return true;
    }();
    (void)initialised;
}

QString ResourcePath(const QString& name) { return QStringLiteral(":/gmd/images/") + name; }

const QString ActionsStrip = QStringLiteral("ActionsImages.png");
const QString Bar24Strip = QStringLiteral("ILBar24.png");

// The main window's two strips read ahead on a thread of their own (QImage, not yet pixmaps).
std::mutex GReadAheadLock;
// By strip name; an entry stays from the start of its read until a list takes it. Touched only
// under GReadAheadLock.
std::map<QString, std::future<QImage>> GReadAhead;

}  // namespace

void ReadProgramImagesAhead()
{
    // Must come before the threads start, because they open resource paths at once.
    InitialiseResources();
    std::lock_guard<std::mutex> hold(GReadAheadLock);
    // A strip still waiting in the map is not read again. The threads stop at QImage, as pixmaps
    // belong to the GUI thread, and hold their own copies of path and size.
    for (const auto& [name, cellSize] : {std::pair{ActionsStrip, 16}, std::pair{Bar24Strip, 24}})
        if (!GReadAhead.count(name))
            GReadAhead.emplace(
                name, std::async(std::launch::async, [path = ResourcePath(name), size = cellSize] {
                    // Converted there too to the form the list cuts its cells from.
                    return TImageList::ReadStripFile(path, size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
                }));
}

// Each read-ahead result serves one list; a second list of the same strip finds no entry and reads
// the resource on the calling thread.
static TImageList* CreateFromResource(int cellSize, const QString& name, QObject* owner)
{
    InitialiseResources();
    std::future<QImage> ahead;
    {
        std::lock_guard<std::mutex> hold(GReadAheadLock);
        if (const auto found = GReadAhead.find(name); found != GReadAhead.end()) {
            // Taken out under the lock but waited for after its release, so a slow read does not
            // block others that need the map.
            ahead = std::move(found->second);
            GReadAhead.erase(found);
        }
    }
    auto* list = new TImageList(cellSize, owner);
    try {
        // get() waits for a read still running; AddStrip then checks the image again and cuts it.
        if (ahead.valid())
            list->AddStrip(ahead.get());  // raises what the read raised
        else
            list->AddStripFromFile(ResourcePath(name));
    } catch (...) {
        // Deleting the list also removes it from its owner, which would otherwise keep an empty
        // list the caller never received.
        delete list;
        throw;
    }
    return list;
}

TImageList* CreateActionsImages(QObject* owner) { return CreateFromResource(16, ActionsStrip, owner); }

TImageList* CreateBar24Images(QObject* owner) { return CreateFromResource(24, Bar24Strip, owner); }

// This strip is not among those read ahead, so it is read here on the calling thread.
TImageList* CreateBar16Images(QObject* owner) { return CreateFromResource(16, QStringLiteral("ILBar16.png"), owner); }
