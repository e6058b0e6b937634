/*
 * Builds the image list window over two lists and checks that each box shows one numbered entry
 * per image and follows later additions.
 */
#include "ui/UILView.h"
#include "widgets/ImageList.h"
#include "widgets/ImageListBox.h"
#include "WidgetsTestApp.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(ImageListViewTest, ShowsEveryImageOfBothListsWithItsIndex)
{
    WidgetsTestApp();
    std::unique_ptr<TImageList> bar24(CreateBar24Images());
    std::unique_ptr<TImageList> actions(CreateActionsImages());
    // The view is declared after the lists, so it is destroyed before them.
    TFImageListView view(bar24.get(), actions.get());
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Image List"));
    EXPECT_FALSE(view.isModal());
    ASSERT_EQ(view.Bar24Box()->count(), bar24->Count());
    ASSERT_EQ(view.ActionsBox()->count(), actions->Count());
    // Index 131 needs at least 132 action images.
    for (int i : {0, 5, 131, actions->Count() - 1})
        EXPECT_EQ(view.ActionsBox()->item(i)->text(), QString::number(i));
    EXPECT_EQ(view.Bar24Box()->iconSize(), QSize(24, 24));
    EXPECT_EQ(view.ActionsBox()->iconSize(), QSize(16, 16));

    // Images appended later (the strip files beside the executable) appear with their indices.
    QImage strip(48, 24, QImage::Format_ARGB32);
    strip.fill(Qt::green);
    // The 48 x 24 strip adds two cells. The view is not told of them here, so it must react to the
    // list itself.
    bar24->AddStrip(strip);
    ASSERT_EQ(view.Bar24Box()->count(), bar24->Count());
    EXPECT_EQ(view.Bar24Box()->item(bar24->Count() - 1)->text(), QString::number(bar24->Count() - 1));
}

}  // namespace
