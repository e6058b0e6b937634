#pragma once
// TFImageListView: the image-list viewer for whoever writes metadata. It shows the 24x24
// navigation images and the action images side by side, each with the index that object flags,
// operations and editors refer to. Created once at start-up and shown without blocking.

#include <QDialog>

class TImageList;
class TImageListBox;

class TFImageListView : public QDialog {
    Q_OBJECT
public:
    TFImageListView(TImageList* bar24, TImageList* actionsImages, QWidget* parent = nullptr);

    TImageListBox* Bar24Box() const { return FBar24; }
    TImageListBox* ActionsBox() const { return FActions; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TImageListBox* FBar24;
    TImageListBox* FActions;
    bool FCentred = false;
};
