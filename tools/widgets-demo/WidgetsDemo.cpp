// The navigation bar, tool bars and status bar of the main window with sample content.
//   gmd-widgets-demo [--shot FILE] [--customize] [--menu]

#include "widgets/ImageList.h"
#include "widgets/NavBar.h"
#include "widgets/StatusPanels.h"
#include "widgets/ToolBarManager.h"
#include "widgets/BarCustomizeDialog.h"
#include "ui/UILView.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QProgressBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// Builds a main window from sample data and either runs it interactively or saves a picture of it
// and quits. QAction objects tie the parts together: the same action can sit in a navigation
// group, in the tool bar manager and in a menu, so its icon and enabled state are set in one
// place. Items are registered with the manager under string names first, and the bar then links
// them by those names. When a picture is requested, a timer fires inside the event loop, chooses
// what to grab and ends the program.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Declared after the application because widgets need a live QApplication; reverse destruction
    // also takes the window down first, along with everything parented to it.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("TAVRO™ Marrowgate [Администратор]"));
    TImageList* actionsImages = CreateActionsImages(&window);
    TImageList* bar24 = CreateBar24Images(&window);

    // The window owns each action made here. Without a hint the tool tip falls back to the
    // caption, while the status tip stays empty.
    auto action = [&](const QString& caption, int image, const QString& hint = {}) {
        auto* a = new QAction(caption, &window);
        a->setIcon(actionsImages->Icon(image));
        a->setToolTip(hint.isEmpty() ? caption : hint);
        a->setStatusTip(hint);
        return a;
    };
    QAction* print = action(QStringLiteral("Печать"), ActionImage::Print, QStringLiteral("Печать"));
    QAction* excel = action(QStringLiteral("Excel"), ActionImage::Excel, QStringLiteral("Экспортировать в Excel"));
    QAction* html = action(QStringLiteral("HTML"), ActionImage::Html, QStringLiteral("Экспортировать в HTML"));
    QAction* refresh = action(QStringLiteral("Refresh"), ActionImage::Refresh, QStringLiteral("Обновить данные"));
    QAction* large =
        action(QStringLiteral("Режим просмотра"), ActionImage::LargeTableMode, QStringLiteral("Переключение режима просмотра"));
    QAction* editorPos = action(QStringLiteral("Положение редактора"), ActionImage::EditorPosition);
    QAction* about = action(QStringLiteral("About"), ActionImage::About);
    QAction* help = action(QStringLiteral("Помощь"), ActionImage::Help);
    QAction* editObjects = action(QStringLiteral("Редактор параметров"), ActionImage::Edit);
    editObjects->setIcon(bar24->Icon(BarImage::Administration));

    auto* bars = new TToolBarManager(&window);
    bars->SetImages(actionsImages);
    // The returned values are category handles, passed to the Add calls below to file each item
    // under its category.
    const int navigator = bars->AddCategory(QStringLiteral("DB Navigator"), false);
    const int defaults = bars->AddCategory(QStringLiteral("Default"));
    const int objects = bars->AddCategory(QStringLiteral("Objects"));
    bars->AddStaticText(QStringLiteral("dxBarStatic1"), QStringLiteral("Представление"), defaults);
    auto* views = new QComboBox;
    views->setEditable(true);
    views->addItem(QStringLiteral(" Простой список"));
    views->setMinimumWidth(220);
    bars->AddControl(QStringLiteral("dxBarControlContainerItem1"), views, defaults, QStringLiteral("View Store"));
    bars->AddButton(QStringLiteral("dxBarButtonVGPos"), editorPos, defaults, TBarPaintStyle::Glyph);
    bars->AddButton(QStringLiteral("dxBarButtonPrint"), print, defaults, TBarPaintStyle::CaptionAndGlyph);
    TBarItem* exportMenu =
        bars->AddSubMenu(QStringLiteral("dxBarSubItemExport"), QStringLiteral("Экспорт"), ActionImage::Export, defaults);
    exportMenu->Menu()->addAction(excel);
    exportMenu->Menu()->addAction(html);
    TBarItem* operations =
        bars->AddSubMenu(QStringLiteral("dxBarUserFunctions"), QStringLiteral("Операции"), ActionImage::Operations, defaults);
    operations->Menu()->addAction(QStringLiteral("Пересчитать остатки"));
    bars->AddButton(QStringLiteral("dxBarButtonLarge"), large, defaults, TBarPaintStyle::Glyph);
    bars->AddButton(QStringLiteral("dxBarButtonRefresh"), refresh, defaults, TBarPaintStyle::Glyph);
    // The about action is used twice, as the button itself and as an entry in the menu that drops
    // down from it.
    TBarItem* aboutButton = bars->AddButton(QStringLiteral("dxBarButtonAbout"), about, defaults, TBarPaintStyle::Glyph);
    auto* helpMenu = new QMenu(&window);
    helpMenu->addAction(help);
    helpMenu->addAction(about);
    aboutButton->SetDropDownMenu(helpMenu);
    // Each name ends in the item count at the moment of the call, so the names stay distinct as
    // long as every added button enlarges the list.
    for (const char* name : {"Добавить", "Удалить", "Редактировать", "Сохранить", "Отмена"})
        bars->AddButton(QStringLiteral("nav_") + QString::number(bars->Items().size()),
                        action(QString::fromUtf8(name), ActionImage::Add), navigator, TBarPaintStyle::CaptionAndGlyph);

    TBar* show = bars->AddBar(QStringLiteral("ShowObjects"), QStringLiteral("Объекты"), 0);
    show->SetAllowClose(false);
    // Links are resolved by name, so these strings must match the ones used at registration above,
    // and the items must already exist.
    for (const char* name : {"dxBarStatic1", "dxBarControlContainerItem1", "dxBarButtonVGPos"})
        show->AddLink(QString::fromLatin1(name));
    show->AddLink(QStringLiteral("dxBarButtonPrint"), true);
    show->AddLink(QStringLiteral("dxBarSubItemExport"));
    show->AddLink(QStringLiteral("dxBarUserFunctions"));
    show->AddLink(QStringLiteral("dxBarButtonLarge"), true);
    show->AddLink(QStringLiteral("dxBarButtonRefresh"));
    show->AddLink(QStringLiteral("dxBarButtonAbout"), true);

    auto* navBar = new TNavBar;
    navBar->SetLargeImages(bar24);
    navBar->SetSmallImages(actionsImages);
    // One row per navigation entry. Rows with an equal group caption end up in one group, and
    // image is an index into the bar24 list.
    struct Sample {
        const char* group;
        const char* caption;
        int image;
    };
    const Sample samples[] = {
        {"Справочники", "Контрагенты", 3}, {"Справочники", "Товары", 9},  {"Справочники", "Сотрудники", 4},
        {"Справочники", "Склады", 1},      {"Документы", "Накладные", 0}, {"Документы", "Счета", 2},
        {"Документы", "Договоры", 48},     {"Отчеты", "Остатки", 2},      {"Отчеты", "Продажи по месяцам", 14},
        {"Обмен", "Получатели", 11},       {"Обмен", "Журнал обмена", 8},
    };
    int n = 0;
    for (const Sample& sample : samples) {
        const QString caption = QString::fromUtf8(sample.group);
        // A group is created when its caption first turns up, so the groups are added in table
        // order: Справочники, Документы, Отчеты, Обмен.
        TNavBarGroup* group = navBar->FindGroupByCaption(caption);
        if (!group)
            group = navBar->AddGroup(QStringLiteral("group%1").arg(navBar->GroupCount()), caption);
        auto* a = new QAction(QString::fromUtf8(sample.caption), &window);
        a->setIcon(bar24->Icon(sample.image));
        // The increment happens here, so the button name below carries a number one higher: the
        // first row gives sidebar_0 and tbbtn_sidebar_1, the last sidebar_10 and tbbtn_sidebar_11.
        group->AddItem(QStringLiteral("sidebar_%1").arg(n++), a);
        bars->AddButton(QStringLiteral("tbbtn_sidebar_%1").arg(n), a, objects, TBarPaintStyle::Caption);
        // n already counts the current row, so this matches the sixth one, Счета, and makes
        // Документы the active group.
        if (n == 6)
            navBar->SetActiveGroup(group);
    }
    // Disabling the action rather than the item also affects the button registered with the same
    // action. The lookup result is used directly, so the table must keep a group with this
    // caption.
    navBar->FindGroupByCaption(QStringLiteral("Отчеты"))->Item(1)->Action()->setEnabled(false);
    TNavBarGroup* admin = navBar->AddGroup(QStringLiteral("NBGAdmin"), QStringLiteral("Управление"));
    admin->SetImageIndex(BarImage::Administration);
    admin->SetShowAsIcons(true);
    admin->SetUseSmallImages(true);
    admin->AddItem(QStringLiteral("NBIEditObjects"), editObjects);
    // Replaces the bar24 icon only after the action has joined the group, so AddItem sees the
    // earlier icon and the action carries this one from here on.
    editObjects->setIcon(actionsImages->Icon(ActionImage::Edit));
    navBar->MoveGroup(admin, 8);
    // The index is counted after the move above, so changing the order of these two calls could
    // collapse a different group.
    navBar->Group(2)->SetExpanded(false);

    auto* grid = new QTableWidget(14, 5);
    grid->setHorizontalHeaderLabels({QStringLiteral("Номер"), QStringLiteral("Дата"), QStringLiteral("Контрагент"),
                                     QStringLiteral("Сумма"), QStringLiteral("Примечание")});
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setDefaultSectionSize(22);
    // The grid takes ownership of the items. Dates run from 01.12.2026 to 14.12.2026 and sums from
    // 1250.50 to 17507.00; the fifth column gets no items.
    for (int r = 0; r < 14; ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(QString::number(1000 + r)));
        grid->setItem(r, 1, new QTableWidgetItem(QStringLiteral("%1.12.2026").arg(r + 1, 2, 10, QLatin1Char('0'))));
        grid->setItem(r, 2, new QTableWidgetItem(QStringLiteral("ООО \"Ромашка\"")));
        grid->setItem(r, 3, new QTableWidgetItem(QString::number(1250.5 * (r + 1), 'f', 2)));
    }

    auto* splitter = new QSplitter;
    splitter->addWidget(navBar);
    splitter->addWidget(grid);
    // Only the grid has a stretch factor, so it takes the extra width when the window grows and
    // the navigation bar keeps its own.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 900});
    window.setCentralWidget(splitter);

    auto* status = new TStatusPanels;
    status->SetImages(actionsImages);
    window.setStatusBar(status);
    status->SetHintText(QStringLiteral("Загрузка объекта \"Накладные\"..."));
    status->SetFilterPanelVisible(true);
    status->SetErrorIndicatorVisible(true);
    status->DisplayProgress()->setRange(0, 100);
    status->DisplayProgress()->setValue(40);
    status->DisplayProgress()->show();

    window.resize(1280, 720);
    window.show();

    const QStringList args = app.arguments();
    const int shot = int(args.indexOf(QStringLiteral("--shot")));
    // indexOf gives -1 when the option is absent, and index 0 is the program name. Without a file
    // name after the option no timer starts and the window simply stays open; the other options
    // are read only inside this timer, so alone they do nothing.
    if (shot > 0 && shot + 1 < args.size()) {
        const QString file = args[shot + 1];
        // The file name is copied because it goes out of scope before the timer fires. The
        // references stay valid since main is still inside exec at that point. The delay lets the
        // window be laid out and painted first. The options are tested in order, and the first
        // match among customize, images and menu wins.
        QTimer::singleShot(300, &app, [&, file] {
            if (args.contains(QStringLiteral("--customize"))) {
                auto* dialog = new TFBarCustomize(bars, &window);
                dialog->SelectBar(QStringLiteral("ShowObjects"));
                dialog->CategoryBox()->setCurrentIndex(1);
                dialog->show();
                // The dialog needs its own turn of the event loop before it can be grabbed.
                // Pointer and file name are captured by value because the enclosing lambda has
                // returned by then.
                QTimer::singleShot(300, &app, [dialog, file] {
                    dialog->grab().save(file);
                    QApplication::quit();
                });
                return;
            }
            if (args.contains(QStringLiteral("--images"))) {
                auto* view = new TFImageListView(bar24, actionsImages, &window);
                view->show();
                QTimer::singleShot(300, &app, [view, file] {
                    view->grab().save(file);
                    QApplication::quit();
                });
                return;
            }
            if (args.contains(QStringLiteral("--menu"))) {
                auto* button = qobject_cast<QToolButton*>(show->ToolBar()->widgetForAction(exportMenu->Action()));
                // Must be started before showMenu, which does not return until the menu closes;
                // the timer fires while the menu is still open. If no popup is active nothing is
                // saved, but the program still quits.
                QTimer::singleShot(300, &app, [file] {
                    if (QWidget* popup = QApplication::activePopupWidget())
                        popup->grab().save(file);
                    QApplication::quit();
                });
                button->showMenu();
                return;
            }
            QPixmap picture = window.grab();
            // Both sides double, 460 to 920 and 330 to 660, so the aspect ratio is unchanged, and
            // the fast transformation repeats pixels instead of blending them.
            if (args.contains(QStringLiteral("--zoom")))  // the top left corner at twice the size
                picture = picture.copy(0, 0, 460, 330).scaled(920, 660, Qt::KeepAspectRatio, Qt::FastTransformation);
            picture.save(file);
            QApplication::quit();
        });
    }
    return app.exec();
}
