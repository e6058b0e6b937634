// A record editor with every editor kind over a small table of sample clients.
//   gmd-editors-demo [--shot FILE] [--bands] [--customize] [--drop lookup|calc|combo]

#include "widgets/EditorKinds.h"
#include "widgets/ImageList.h"
#include "widgets/VerticalGrid.h"
#include "widgets/VerticalGridCustomizeForm.h"

#include "db/Connection.h"
#include "db/DataSet.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Paints a small landscape and returns it as JPEG bytes, encoded in memory through a QBuffer,
// ready to be stored in a binary field. Shapes painted later cover earlier ones, so the second
// hill stands in front of the first.
QByteArray SamplePicture()
{
    QImage image(160, 120, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 120);
    sky.setColorAt(0, QColor(90, 150, 220));
    sky.setColorAt(1, QColor(200, 225, 250));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(250, 210, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(120, 30), 14, 14);
    painter.setBrush(QColor(70, 140, 70));
    painter.drawPolygon(QPolygon({QPoint(0, 120), QPoint(50, 60), QPoint(100, 120)}));
    painter.setBrush(QColor(50, 110, 60));
    painter.drawPolygon(QPolygon({QPoint(60, 120), QPoint(115, 70), QPoint(160, 120)}));
    // Painting has to end before the image is read for encoding.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // True when the exact word stands anywhere among the arguments, whatever the order.
    auto option = [&](const char* name) { return arguments.contains(QString::fromLatin1(name)); };
    // Gives the argument right after the option, or an empty string when the option is absent or
    // is the last word. With "--shot a.png" value("--shot") is "a.png".
    auto value = [&](const char* name) {
        const int at = arguments.indexOf(QString::fromLatin1(name));
        return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
    };

    // Declared before the connection, so it is destroyed after it: the database file is still
    // there when the connection goes, and the folder is then removed. Each run therefore starts
    // from new sample data.
    QTemporaryDir folder;
    TConnection conn;
    conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + folder.filePath("demo.db"));
    conn.Open();
    conn.Execute(QStringLiteral(
        "create table cities (id integer primary key, name text(40), region text(40));"
        "insert into cities values (1, 'Москва', 'Центральный'), (2, 'Казань', 'Приволжский'), (3, 'Томск', 'Сибирский'),"
        " (4, 'Самара', 'Приволжский'), (5, 'Тверь', 'Центральный');"
        "create table clients (id integer primary key, name text(60), status text(20), source text(40), phone text(20),"
        " visits integer, discount float, balance currency, since date, active yesno, priority integer, city integer,"
        " notes memo, photo image, contract longbinary);"));
    // One client, without a photo, which is filled in below. char(10) puts a line break into the
    // note so that the memo row has two lines, and the contract is a blob of twelve bytes.
    conn.Execute(QStringLiteral(
        "insert into clients (id, name, status, source, phone, visits, discount, balance, since, active, priority, city, notes, contract)"
        " values (1, 'ООО «Северный ветер»', 'Постоянный', 'Выставка', '+7 495 123-45-67', 14, 7.5, 125400.5, '2019-03-14', 1, 2, 3,"
        " 'Договор продлён до конца года.' || char(10) || 'Звонить после 15:00.', x'0102030405060708090A0B0C')"));
    // The picture exists as bytes in memory, so it is written through a data set rather than as
    // SQL text. This happens before the clients are opened, so that they are read with the photo
    // in place.
    TDataSet photo(&conn);
    photo.SetCommandText(QStringLiteral("select id, photo from clients"));
    photo.Open();
    photo.Edit();
    photo.FieldByName(QStringLiteral("photo")).SetAsBytes(SamplePicture());
    photo.Post();
    photo.Close();

    // Stays open for the whole run, because the city editor keeps a pointer to it as its list.
    // Being declared before the window, it also outlives the grid.
    TDataSet cities(&conn);
    cities.SetCommandText(QStringLiteral("select * from cities order by name"));
    cities.Open();
    cities.FieldByName(QStringLiteral("name")).SetDisplayLabel(QStringLiteral("Город"));
    cities.FieldByName(QStringLiteral("region")).SetDisplayLabel(QStringLiteral("Округ"));
    TDataSet clients(&conn);
    clients.SetCommandText(QStringLiteral("select * from clients"));
    clients.Open();

    TImageList* images = CreateActionsImages(&app);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Клиенты — карточка записи"));
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(6, 6, 6, 6);
    auto* bar = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral(" Клиенты"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // Scales the font the style supplies instead of fixing a size: 10 points become 12.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    title->setFont(titleFont);
    bar->addWidget(title);
    bar->addStretch(1);
    for (const char* caption : {"Новая запись", "Редактировать", "Сохранить", "Отмена"})
        bar->addWidget(new QPushButton(QString::fromUtf8(caption)));
    column->addLayout(bar);
    auto* grid = new TVerticalGrid;
    grid->setObjectName(QStringLiteral("dvg_CLIENTS"));
    column->addWidget(grid, 1);
    window.setCentralWidget(central);

    // Adds one editor row for a field and names it after the field: "city" gives
    // "row_CLIENTSCITY". Captions go through UTF-8 because they are Cyrillic literals, while field
    // names are plain Latin.
    auto add = [&](const char* field, const char* caption, TEditProperties properties) {
        return grid->AddEditorRow(QStringLiteral("row_CLIENTS") + QString::fromLatin1(field).toUpper(),
                                  QString::fromUtf8(caption), QString::fromLatin1(field), properties);
    };
    // Gives properties with the editor kind set and the rest at their defaults. Kinds that need
    // more are kept in a variable and completed before add is called.
    auto kind = [](TEditorKind k) {
        TEditProperties properties;
        properties.Kind = k;
        return properties;
    };

    TVerticalGridRow* main = grid->AddCategoryRow(QStringLiteral("cat_main"), QStringLiteral("Основное"));
    TVerticalGridRow* name = add("name", "Наименование", kind(TEditorKind::Text));
    TEditProperties status = kind(TEditorKind::ComboBox);
    status.Items = {QStringLiteral("Новый"), QStringLiteral("Постоянный"), QStringLiteral("Бывший")};
    TVerticalGridRow* statusRow = add("status", "Статус (список)", status);
    TEditProperties source = kind(TEditorKind::MRUEdit);
    source.Items = {QStringLiteral("Выставка"), QStringLiteral("Реклама"), QStringLiteral("Рекомендация")};
    source.ShowEllipsis = false;
    TVerticalGridRow* sourceRow = add("source", "Источник (история)", source);
    TEditProperties phone = kind(TEditorKind::ButtonEdit);
    phone.Buttons = {TEditButton{TEditButtonKind::Text, QStringLiteral("Позвонить"), QStringLiteral("Позвонить по номеру")},
                     TEditButton{}};
    TVerticalGridRow* phoneRow = add("phone", "Телефон (кнопки)", phone);
    TEditProperties city = kind(TEditorKind::LookupComboBox);
    // The client stores a city's number, and the list comes from the cities data set. The sample
    // client has 3, which is Томск.
    city.ListSource = &cities;
    // Two fields separated by a semicolon, so the list has the region beside the name.
    city.ListFieldNames = QStringLiteral("name;region");
    TVerticalGridRow* cityRow = add("city", "Город (справочник)", city);
    TEditProperties active = kind(TEditorKind::CheckBox);
    TVerticalGridRow* activeRow = add("active", "Активен", active);

    TVerticalGridRow* money = grid->AddCategoryRow(QStringLiteral("cat_money"), QStringLiteral("Показатели"));
    TEditProperties visits = kind(TEditorKind::SpinEdit);
    visits.MinValue = 0;
    visits.MaxValue = 1000;
    TVerticalGridRow* visitsRow = add("visits", "Визиты (счётчик)", visits);
    TVerticalGridRow* discountRow = add("discount", "Скидка, % (калькулятор)", kind(TEditorKind::CalcEdit));
    TEditProperties balance = kind(TEditorKind::CurrencyEdit);
    balance.DisplayFormat = QStringLiteral(",0.00 ₽");
    TVerticalGridRow* balanceRow = add("balance", "Баланс", balance);
    TVerticalGridRow* sinceRow = add("since", "Клиент с", kind(TEditorKind::DateEdit));
    TEditProperties priority = kind(TEditorKind::ImageComboBox);
    priority.Images = images;
    // The values are 64-bit integers to go with the integer column. The sample client's priority
    // is 2, which is the second entry, "Обычный".
    priority.ImageItems = {{TVariant(qint64(1)), QStringLiteral("Низкий"), 0},
                           {TVariant(qint64(2)), QStringLiteral("Обычный"), 5},
                           {TVariant(qint64(3)), QStringLiteral("Высокий"), 9}};
    TVerticalGridRow* priorityRow = add("priority", "Приоритет", priority);

    TVerticalGridRow* more = grid->AddCategoryRow(QStringLiteral("cat_more"), QStringLiteral("Дополнительно"));
    TVerticalGridRow* notesRow = add("notes", "Примечание", kind(TEditorKind::Memo));
    TVerticalGridRow* photoRow = add("photo", "Фото", kind(TEditorKind::Image));
    photoRow->SetHeight(110);
    TVerticalGridRow* contractRow = add("contract", "Договор (файл)", kind(TEditorKind::BlobEdit));
    TVerticalGridRow* idRow = add("id", "Код", kind(TEditorKind::Text));
    // The key is there to be read: the row takes no focus and is drawn as read-only.
    idRow->SetCanFocus(false);
    idRow->SetReadOnlyStyle(true);

    // The rows were added without a parent and are now put under their category. The position is
    // the number of children at that moment, 0 for the first row and 1 for the second, so the
    // order of the list is kept.
    for (TVerticalGridRow* row : {name, statusRow, sourceRow, phoneRow, cityRow, activeRow})
        grid->MoveRow(row, main, int(main->Children().size()));
    for (TVerticalGridRow* row : {visitsRow, discountRow, balanceRow, sinceRow, priorityRow})
        grid->MoveRow(row, money, int(money->Children().size()));
    for (TVerticalGridRow* row : {notesRow, photoRow, contractRow, idRow})
        grid->MoveRow(row, more, int(more->Children().size()));
    grid->SetRowHeaderWidth(190);
    grid->SetBandWidth(480);
    grid->SetDataSet(&clients);
    if (option("--bands"))
        grid->SetLayoutStyle(TVerticalGridLayoutStyle::Bands);

    // Bands stand side by side, so the window is made wide and low: two bands of 480 take 960 of
    // the 1020 pixels. A single column needs height instead.
    window.resize(option("--bands") ? 1020 : 560, option("--bands") ? 420 : 700);
    window.show();
    if (option("--customize"))
        grid->ShowCustomization();
    const QString drop = value("--drop");
    if (!drop.isEmpty()) {
        // The editor can open its list once the window is on screen and the event loop runs, so
        // this waits 100 ms. Capturing by reference works because main stays inside exec() until
        // the end.
        QTimer::singleShot(100, [&] {
            // Anything other than "lookup" or "calc" opens the status list, so "combo" needs no
            // test of its own.
            TVerticalGridRow* row = drop == u"lookup" ? cityRow : drop == u"calc" ? discountRow : statusRow;
            row->Editor()->setFocus();
            row->Editor()->DropDown();
        });
    }

    const QString shot = value("--shot");
    if (!shot.isEmpty()) {
        // Later than the 100 ms above, so that a list asked for with --drop is already open when
        // the picture is taken.
        QTimer::singleShot(400, [&] {
            QImage picture = window.grab().toImage();
            // Pop-ups are windows of their own: put them into the picture where they are.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top == &window || !top->isVisible())
                    continue;
                QPainter painter(&picture);
                // Both positions are in screen coordinates, and their difference is the place
                // inside the picture. A list at (300, 250) over a window at (100, 50) is drawn at
                // (200, 200).
                const QPoint at = top->geometry().topLeft() - window.geometry().topLeft();
                // The customising form would cover the grid or fall outside the picture, so the
                // picture is widened and the form is set to its right after a gap of 10 pixels. A
                // window 560 wide with a form 300 wide gives 870.
                if (qobject_cast<TVerticalGridCustomizeForm*>(top)) {
                    QImage wide(picture.width() + top->width() + 10, qMax(picture.height(), top->height()), QImage::Format_RGB32);
                    wide.fill(Qt::white);
                    QPainter both(&wide);
                    both.drawImage(0, 0, picture);
                    both.drawPixmap(picture.width() + 10, 0, top->grab());
                    both.end();
                    // The painter is still attached to the picture and must let go before the
                    // picture is replaced.
                    painter.end();
                    picture = wide;
                } else {
                    painter.drawPixmap(at, top->grab());
                }
            }
            // The image format follows from the suffix of the file name.
            picture.save(shot);
            app.quit();
        });
    }
    return app.exec();
}
