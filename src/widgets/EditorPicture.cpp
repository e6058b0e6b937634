// The picture editor and the blob editor: bytes of the field, loaded from and saved to files.

#include "widgets/EditorDisplay.h"
#include "widgets/EditorKinds.h"

#include "util/ErrorBox.h"
#include "util/Exceptions.h"
#include "util/UserInteraction.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Larger files are refused: a field value is read whole into memory and into every cell cache.
constexpr qint64 MaxFieldFileSize = 64 * 1024 * 1024;

// Reads the file in one piece and raises instead of returning a partial result. The size is tested
// before reading, so an oversized file never gets into memory: exactly 64 MB still passes, one
// byte more is refused, with the limit printed as 67108864 / 1048576 = 64.
QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Невозможно открыть файл \"%1\". %2").arg(path, file.errorString()));
    if (file.size() > MaxFieldFileSize)
        throw EReadError(QStringLiteral("Файл \"%1\" больше %2 МБ").arg(path).arg(MaxFieldFileSize / (1024 * 1024)));
    const QByteArray bytes = file.readAll();
    // readAll has no error result of its own: after a failure it returns what it got so far, and
    // error() tells that from a complete file.
    if (file.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Ошибка чтения файла \"%1\". %2").arg(path, file.errorString()));
    return bytes;
}

void WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QStringLiteral("Невозможно создать файл \"%1\". %2").arg(path, file.errorString()));
    // write returns -1 or a short count on failure. The flush pushes out QFile's own buffer while
    // the error can still be reported; left to the destructor, a full disk would go unnoticed.
    // Empty bytes give 0 == 0 and leave an empty file.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw EWriteError(QStringLiteral("Ошибка записи файла \"%1\". %2").arg(path, file.errorString()));
}

QToolButton* SmallButton(QWidget* owner, QStyle::StandardPixmap icon, const QString& hint)
{
    auto* button = new QToolButton(owner);
    button->setIcon(owner->style()->standardIcon(icon));
    button->setToolTip(hint);
    // A click on the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    return button;
}

void ReportFileError(const Exception& error) { Dialogs().ShowError(error.Message(), ApplicationTitle()); }

}  // namespace

// --- TPictureEditor

TPictureEditor::TPictureEditor(const TEditProperties& properties, QWidget* parent)
    : TEditorWidget(properties, parent),
      FLoadButton(SmallButton(this, QStyle::SP_DialogOpenButton, QStringLiteral("Загрузить из файла..."))),
      FSaveButton(SmallButton(this, QStyle::SP_DialogSaveButton, QStringLiteral("Сохранить в файл..."))),
      FClearButton(SmallButton(this, QStyle::SP_DialogDiscardButton, QStringLiteral("Очистить")))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FLoadButton);
    buttons->addWidget(FSaveButton);
    buttons->addWidget(FClearButton);
    column->addLayout(buttons);
    setMinimumHeight(48);
    connect(FLoadButton, &QToolButton::clicked, this, &TPictureEditor::ChooseFileToLoad);
    connect(FSaveButton, &QToolButton::clicked, this, &TPictureEditor::ChooseFileToSave);
    connect(FClearButton, &QToolButton::clicked, this, [this] {
        if (FReadOnly)
            return;
        FBytes.clear();
        FImage = QImage();
        update();
        // Reported last: a listener that reads Value() from the signal already gets Null.
        ReportEdit();
    });
    // The base constructor copies the properties but leaves FReadOnly false, so the flag and the
    // buttons take their state from this call.
    SetReadOnly(properties.ReadOnly);
}

// No bytes mean Null; this editor has no separate empty value, unlike the blob editor.
TVariant TPictureEditor::Value() const { return FBytes.isEmpty() ? TVariant::Null() : TVariant(FBytes); }

void TPictureEditor::SetValue(const TVariant& value)
{
    TShowingValue showing(*this);
    FBytes = value.IsEmptyOrNull() ? QByteArray() : value.AsBytes();
    // Bytes that do not decode leave FImage null but stay in FBytes, so Value() and saving still
    // give them back unchanged, and paintEvent writes a placeholder text.
    FImage = EditorPicture(FBytes);
    FSaveButton->setEnabled(!FBytes.isEmpty());
    update();
}

void TPictureEditor::SetReadOnly(bool readOnly)
{
    TEditorWidget::SetReadOnly(readOnly);
    FLoadButton->setEnabled(!readOnly);
    FClearButton->setEnabled(!readOnly);
}

void TPictureEditor::LoadFromFile(const QString& path)
{
    // Reading and decoding come first and may raise; the fields change after both have succeeded,
    // so a refused file leaves the old picture and reports no edit.
    const QByteArray bytes = ReadWholeFile(path);
    const QImage image = EditorPicture(bytes);
    if (image.isNull())
        throw EReadError(QStringLiteral("Файл \"%1\" не содержит изображения").arg(path));
    // Stored in the editor's format, so a column of JPEG pictures keeps holding JPEG.
    FImage = image;
    FBytes = EditorPictureBytes(image, FProperties.GraphicFormat);
    FSaveButton->setEnabled(true);
    update();
    ReportEdit();
}

void TPictureEditor::SaveToFile(const QString& path) const { WriteWholeFile(path, FBytes); }

void TPictureEditor::ChooseFileToLoad()
{
    if (FReadOnly)
        return;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Загрузить изображение"), QString(),
                                                      QStringLiteral("Изображения (*.jpg *.jpeg *.png);;Все файлы (*)"));
    if (path.isEmpty())
        return;
    // LoadFromFile raises for callers in code; here, in a slot, the error has to end, since Qt
    // does not support exceptions passing through its signal delivery.
    try {
        LoadFromFile(path);
    } catch (const Exception& error) {
        ReportFileError(error);
    }
}

void TPictureEditor::ChooseFileToSave()
{
    if (FBytes.isEmpty())
        return;
    // The signature at the start of the bytes picks the suggested name and filter; anything else
    // is offered as JPEG. The bytes are written as they are, so another extension typed by the
    // user does not convert the picture.
    const bool png = FBytes.startsWith("\x89PNG");
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Сохранить изображение"), png ? QStringLiteral("picture.png") : QStringLiteral("picture.jpg"),
        png ? QStringLiteral("PNG (*.png)") : QStringLiteral("JPEG (*.jpg *.jpeg)"));
    if (path.isEmpty())
        return;
    try {
        SaveToFile(path);
    } catch (const Exception& error) {
        ReportFileError(error);
    }
}

void TPictureEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    if (FImage.isNull()) {
        painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        painter.drawText(rect(), Qt::AlignCenter, FBytes.isEmpty() ? QString() : QStringLiteral("(изображение)"));
        return;
    }
    QSize size = FImage.size();
    const QRect area = rect().adjusted(2, 2, -2, -2);
    // A picture larger than the area in either direction is shrunk, and Stretch also enlarges a
    // small one, both keeping the proportions. In a 204 by 104 widget the area is 200 by 100: a
    // 400 by 300 picture is drawn as 133 by 100, and one of 20 by 10 stays as it is or, with
    // Stretch, grows to 200 by 100.
    if (FProperties.Stretch || size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, FImage);
}

void TPictureEditor::keyPressEvent(QKeyEvent* event)
{
    if (!FReadOnly && event->key() == Qt::Key_Delete) {
        FClearButton->click();
        return;
    }
    if (!FReadOnly && event->key() == Qt::Key_Insert) {
        ChooseFileToLoad();
        return;
    }
    TEditorWidget::keyPressEvent(event);
}

// --- TBlobEditor

TBlobEditor::TBlobEditor(const TEditProperties& properties, QWidget* parent)
    : TEditorWidget(properties, parent),
      FText(new QLineEdit(this)),
      FLoadButton(SmallButton(this, QStyle::SP_DialogOpenButton, QStringLiteral("Загрузить из файла..."))),
      FSaveButton(SmallButton(this, QStyle::SP_DialogSaveButton, QStringLiteral("Сохранить в файл..."))),
      FClearButton(SmallButton(this, QStyle::SP_DialogDiscardButton, QStringLiteral("Очистить")))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(FText, 1);
    row->addWidget(FLoadButton);
    row->addWidget(FSaveButton);
    row->addWidget(FClearButton);
    FText->setFrame(false);
    // The line shows a description of the bytes made by ShowSize; it is not a place to type,
    // whatever the read-only state.
    FText->setReadOnly(true);
    SetInputWidget(FText);
    connect(FLoadButton, &QToolButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Загрузить из файла"));
        if (path.isEmpty())
            return;
        try {
            LoadFromFile(path);
        } catch (const Exception& error) {
            ReportFileError(error);
        }
    });
    connect(FSaveButton, &QToolButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить в файл"));
        if (path.isEmpty())
            return;
        try {
            SaveToFile(path);
        } catch (const Exception& error) {
            ReportFileError(error);
        }
    });
    connect(FClearButton, &QToolButton::clicked, this, [this] {
        FBytes.clear();
        FNull = true;
        ShowSize();
        ReportEdit();
    });
    SetReadOnly(properties.ReadOnly);
    ShowSize();
}

// FNull, not the length, decides: a loaded empty file is a value of zero bytes, while a cleared
// field is Null.
TVariant TBlobEditor::Value() const { return FNull ? TVariant::Null() : TVariant(FBytes); }

void TBlobEditor::SetValue(const TVariant& value)
{
    TShowingValue showing(*this);
    FNull = value.IsEmptyOrNull();
    FBytes = FNull ? QByteArray() : value.AsBytes();
    ShowSize();
}

// Called after each change of FBytes or FNull, because both the text and the save button follow
// from them. An empty blob that is not Null can still be saved.
void TBlobEditor::ShowSize()
{
    FText->setText(EditorDisplayText(FProperties, Value()));
    FSaveButton->setEnabled(!FNull);
}

void TBlobEditor::SetReadOnly(bool readOnly)
{
    TEditorWidget::SetReadOnly(readOnly);
    FLoadButton->setEnabled(!readOnly);
    FClearButton->setEnabled(!readOnly);
}

void TBlobEditor::LoadFromFile(const QString& path)
{
    // Raises before the assignment if reading fails, so the old bytes and FNull stay together.
    FBytes = ReadWholeFile(path);
    FNull = false;
    ShowSize();
    ReportEdit();
}

void TBlobEditor::SaveToFile(const QString& path) const { WriteWholeFile(path, FBytes); }
