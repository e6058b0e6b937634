/*
 * Shows two image lists supplied by the caller in list boxes side by side, in a dialog that does
 * not block the rest of the program. The constructor does all the wiring, and the first show event
 * places the window.
 */
#include "ui/UILView.h"

#include "widgets/Accessibility.h"
#include "widgets/ImageListBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>

TFImageListView::TFImageListView(TImageList* bar24, TImageList* actionsImages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FImageListView"));
    setWindowTitle(QStringLiteral("Image List"));
    setModal(false);

    FBar24 = new TImageListBox(this);
    FBar24->setObjectName(QStringLiteral("ImageListBox1"));
    FBar24->SetImages(bar24);
    FActions = new TImageListBox(this);
    FActions->setObjectName(QStringLiteral("ImageListBox2"));
    FActions->SetImages(actionsImages);

    auto* layout = new QGridLayout(this);
    auto* bar24Label = new QLabel(QStringLiteral("ILBar24 (24x24)"), this);
    bar24Label->setBuddy(FBar24);
    auto* actionsLabel = new QLabel(QStringLiteral("ActionsImages (16x16)"), this);
    actionsLabel->setBuddy(FActions);
    layout->addWidget(bar24Label, 0, 0);
    layout->addWidget(actionsLabel, 0, 1);
    layout->addWidget(FBar24, 1, 0);
    layout->addWidget(FActions, 1, 1);
    // Called once both boxes exist and their labels are tied to them as buddies.
    NameDialogControls(*this);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    resize(820, 560);
}

void TFImageListView::showEvent(QShowEvent* event)
{
    if (!FCentred) {
        // Centred on the screen the first time it is shown; where the user moves it, it stays.
        FCentred = true;
        // The flag is already set, so without a screen the window stays where it is and later
        // shows do not try again. For a frame of 820x560 on an available area of 1920x1040 at the
        // origin, the top left corner lands at 550, 240.
        if (const QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}
