#pragma once
// TImageList: a list of equal square images addressed by index, as tool bars, navigation items,
// status panels and image combo editors refer to them. The program's two lists are the 16x16
// action images and the 24x24 navigation images; both start from strips compiled into the
// program and can be extended by strip files beside the executable.
//
// Strip file (PNG, the only format read):
//   height  = the list's cell size (16 or 24)
//   width   = a positive multiple of the cell size, at most MaxStripImages cells
//   content = the images left to right; cell i is image Count() + i after appending
// Anything else (not a PNG, another height, a width that is not a multiple, undecodable data,
// a file larger than MaxStripFileSize) is rejected whole: nothing is appended.

#include "util/Exceptions.h"

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QVector>

GMD_DECLARE_EXCEPTION(EInvalidImageStrip, EReadError)

class TImageList : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxStripImages = 4096;
    static constexpr qint64 MaxStripFileSize = 16 * 1024 * 1024;

    explicit TImageList(int cellSize, QObject* owner = nullptr);

    int CellSize() const { return FCellSize; }
    int Count() const { return int(FImages.size()); }

    // The image at index, or a null pixmap/icon when the index is outside the list (-1 is "no image").
    QPixmap Pixmap(int index) const;
    QIcon Icon(int index) const;

    void Add(const QPixmap& image);
    void Clear();

    // Appends the cells of a strip; raises EInvalidImageStrip naming the failed check.
    void AddStrip(const QImage& strip);
    void AddStripFromFile(const QString& path);
    // The checks and the read of AddStripFromFile without appending: safe on any thread.
    static QImage ReadStripFile(const QString& path, int cellSize);
    // The tolerant form used at start-up: a missing or damaged file appends nothing. Answers the
    // number of images appended; why, when given, receives the reason for a rejected file.
    int TryAddStripFromFile(const QString& path, QString* why = nullptr);

signals:
    void Changed();

private:
    int FCellSize;
    QVector<QPixmap> FImages;
};

// The program's lists filled from the compiled-in strips (icons/*.txt name every image). The
// caller owns the list.
TImageList* CreateActionsImages(QObject* owner = nullptr);
TImageList* CreateBar24Images(QObject* owner = nullptr);
// ILBar16 (16x16) of the field definition editor: image N for data type N (1 to 5).
TImageList* CreateBar16Images(QObject* owner = nullptr);
// Begins reading the strips of the actions and navigation lists on threads of their own, so that
// the two lists above take them ready-made (the start-up calls it before its first window).
void ReadProgramImagesAhead();

// Indices of ActionsImages with a fixed meaning (the rest are listed in icons/ActionsImages.txt).
namespace ActionImage {
constexpr int New = 0;
constexpr int Open = 1;
constexpr int Save = 2;
constexpr int Print = 3;
constexpr int PrintPreview = 4;
constexpr int Export = 5;
constexpr int Refresh = 6;
constexpr int EditorPosition = 7;
constexpr int Delete = 8;
constexpr int Filter = 9;
constexpr int Add = 10;
constexpr int Remove = 11;
constexpr int Edit = 12;
constexpr int Cancel = 13;
constexpr int First = 23;
constexpr int Prior = 24;
constexpr int Next = 25;
constexpr int Last = 26;
constexpr int Help = 33;
constexpr int About = 34;
constexpr int Excel = 35;
constexpr int Html = 36;
constexpr int ImageList = 37;
constexpr int Script = 38;
constexpr int LargeTableMode = 39;
constexpr int Error = 114;
constexpr int Operations = 131;
}  // namespace ActionImage

// Indices of ILBar16 besides the data types 1 to 5.
namespace FieldImage {
constexpr int NoType = 0;
constexpr int UserOperation = 6;
constexpr int Link = 7;
constexpr int SystemField = 8;
constexpr int Folder = 9;
constexpr int Object = 10;
}  // namespace FieldImage

// Indices of ILBar24 with a fixed meaning (the rest are listed in icons/ILBar24.txt).
namespace BarImage {
constexpr int Document = 0;
constexpr int Folder = 1;
constexpr int Administration = 7;
constexpr int Exchange = 11;
}  // namespace BarImage
