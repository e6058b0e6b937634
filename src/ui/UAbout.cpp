/*
 * Draws the emblem in code and builds one dialog that is either a modal box or a splash. The mode
 * given to the constructor decides the window flags, whether the button or the start-up label is
 * visible, and whether paintEvent draws an edge. The version text is worked out at construction
 * and again at each show. A splash is shown through ShowSplash, which paints it without waiting
 * for the event loop, while ShowAboutBox keeps its dialog on the stack until the user closes it.
 */
#include "ui/UAbout.h"

#include "startup/AppProfile.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The emblem of the about box: a rounded tile in the program's blue with its initial.
QPixmap Emblem(int size, qreal ratio)
{
    // The pixmap is allocated in device pixels, and the ratio set on it lets the drawing below
    // stay in logical units: size 72 at ratio 2 gives 144x144 pixels still addressed as 72x72.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so without this fill the corners outside the rounded
    // tile could show garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, QColor(0x3d, 0x7e, 0xc9));
    fill.setColorAt(1, QColor(0x1f, 0x4e, 0x8c));
    QPainterPath tile;
    // The tile is inset by one unit on each side so that its outline is not cut off at the
    // pixmap's edge. The corner radius grows with the size: 12 for 72.
    tile.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
    painter.fillPath(tile, fill);
    painter.setPen(QPen(QColor(255, 255, 255, 70), 1));
    painter.drawPath(tile);
    QFont font = painter.font();
    font.setBold(true);
    // Integer arithmetic that multiplies first: 72 * 11 / 20 gives 39 and 16 gives 8, whereas 11 /
    // 20 taken first would be 0.
    font.setPixelSize(size * 11 / 20);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("M"));
    return pixmap;
}

QString VersionText()
{
    QString version = AppVersion();
    if (version.isEmpty()) {
        // Without a version from the database: the program's own, major and minor.
        const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
        // Parts past the second are dropped and a missing minor becomes 0: "2.5.1" gives "2.5" and
        // "3" gives "3.0".
        version = parts.value(0, QStringLiteral("1")) + QLatin1Char('.') + parts.value(1, QStringLiteral("0"));
    }
    return QStringLiteral("Версия ") + version;
}

}  // namespace

TFAbout::TFAbout(TMode mode, QWidget* parent)
    : QDialog(parent, mode == TMode::Splash ? Qt::SplashScreen | Qt::FramelessWindowHint
                                            : Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FMode(mode)
{
    setObjectName(QStringLiteral("FAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    setPalette(palette);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(Emblem(72, devicePixelRatioF()));
    picture->setAlignment(Qt::AlignTop);

    FLabelTitle = new QLabel(AppCaption(), this);
    FLabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    QFont titleFont = font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    FLabelTitle->setFont(titleFont);
    FLabelTitle->setStyleSheet(QStringLiteral("color: #1f4e8c;"));

    FLabelVersion = new QLabel(VersionText(), this);
    FLabelVersion->setObjectName(QStringLiteral("LabelVersion"));

    auto* notice = new QLabel(QStringLiteral("Клиент баз данных, управляемый метаданными.\n"
                                             "© TAVRO. Все права защищены. Программа защищена законами\n"
                                             "об авторском праве; её копирование и распространение\n"
                                             "без разрешения правообладателя запрещены."),
                              this);
    notice->setObjectName(QStringLiteral("LabelNotice"));
    notice->setStyleSheet(QStringLiteral("color: #606060;"));

    FLabelInit = new QLabel(QStringLiteral("Инициализация..."), this);
    FLabelInit->setObjectName(QStringLiteral("LabelInit"));
    QFont initFont = font();
    initFont.setItalic(true);
    FLabelInit->setFont(initFont);
    FLabelInit->setStyleSheet(QStringLiteral("color: #1f4e8c;"));
    FLabelInit->setVisible(mode == TMode::Splash);

    FOkButton = new QPushButton(QStringLiteral("Ok"), this);
    FOkButton->setObjectName(QStringLiteral("cxButton1"));
    FOkButton->setDefault(true);
    FOkButton->setMinimumWidth(88);
    FOkButton->setVisible(mode == TMode::AboutBox);
    connect(FOkButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(FLabelTitle);
    texts->addWidget(FLabelVersion);
    texts->addSpacing(10);
    texts->addWidget(notice);
    texts->addStretch(1);

    auto* top = new QHBoxLayout;
    top->setSpacing(18);
    top->addWidget(picture);
    top->addLayout(texts, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(FLabelInit);
    bottom->addStretch(1);
    bottom->addWidget(FOkButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 22, 22, 16);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addLayout(bottom);
    // This has to follow the layouts and the setVisible calls, since the size hint leaves hidden
    // widgets out. The width is at least 460 and the height is what the content asks for: a hint
    // of 400x210 becomes 460x210. A version text changed later does not resize the window.
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));
}

void TFAbout::ShowSplash()
{
    show();
    // Centred on the screen: a splash has no owner window to be centred on.
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    raise();
    // repaint draws at once, where update would only queue a paint event for a loop that is not
    // running yet.
    repaint();
    // Pending window-system events are handled here as well. User input stays queued, so a click
    // cannot set anything off in the middle of start-up.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFAbout::showEvent(QShowEvent* event)
{
    // The version may have been set after the window was constructed, so the text is worked out
    // afresh before the window appears.
    FLabelVersion->setText(VersionText());
    QDialog::showEvent(event);
}

QIcon BuiltInApplicationIcon()
{
    // Each size is drawn separately, so small icons get their own rendering rather than a shrunken
    // large one. Pixmaps need the GUI application object, so call this only once it exists.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(Emblem(size, 1.0));
    return icon;
}

void TFAbout::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the edge drawn below ends up on top.
    QDialog::paintEvent(event);
    if (FMode != TMode::Splash)
        return;
    // A frameless splash draws its own edge, so it stands out from whatever lies behind it.
    QPainter painter(this);
    painter.setPen(QColor(0x8a, 0x9b, 0xb0));
    // A one-pixel outline reaches one pixel past the width and height of its rectangle. Shrinking
    // by one keeps the right and bottom lines inside: in a window 460 wide the right line falls on
    // column 459, the last.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ShowAboutBox(QWidget* parent)
{
    TFAbout about(TFAbout::TMode::AboutBox, parent);
    about.setModal(true);
    if (parent) {
        // The constructor has already fixed the size, so the box can be centred before it is
        // shown. Without a parent the placement is left to Qt and the window system.
        QRect frame = about.frameGeometry();
        frame.moveCenter(parent->frameGeometry().center());
        about.move(frame.topLeft());
    }
    about.exec();
}
