/*
 * Shows an image list as a wrapping grid of icons captioned with their indices; SetImages moves
 * the Changed connection to the new list, and Fill rebuilds the entries on each change.
 */
#include "widgets/ImageListBox.h"

TImageListBox::TImageListBox(QWidget* parent) : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TImageListBox::SetImages(TImageList* images)
{
    if (FImages)
        disconnect(FImages, nullptr, this, nullptr);
    FImages = images;
    if (images)
        connect(images, &TImageList::Changed, this, &TImageListBox::Fill);
    Fill();
}

void TImageListBox::Fill()
{
    // Clearing first leaves the box empty when there is no list; the selection goes too.
    clear();
    if (!FImages)
        return;
    const int cell = FImages->CellSize();
    setIconSize(QSize(cell, cell));
    setGridSize(QSize(cell + 28, cell + fontMetrics().height() + 12));
    for (int i = 0; i < FImages->Count(); ++i) {
        // Passing the box as parent also appends the entry.
        auto* entry = new QListWidgetItem(FImages->Icon(i), QString::number(i), this);
        entry->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        entry->setToolTip(QString::number(i));
    }
}
