#pragma once
// TImageListBox: shows every image of an image list with its index as the caption (0, 1, 2, ...),
// in a wrapping grid; follows the list when images are appended.

#include "widgets/ImageList.h"

#include <QListWidget>
#include <QPointer>

class TImageListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TImageListBox(QWidget* parent = nullptr);

    void SetImages(TImageList* images);
    TImageList* Images() const { return FImages; }

private:
    void Fill();
    QPointer<TImageList> FImages;
};
