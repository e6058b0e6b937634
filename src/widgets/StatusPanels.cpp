/*
 * Builds a status bar of five panels on top of QStatusBar and gives access to them by index. The
 * constructor makes each panel, fills it and adds it in enum order; the setters then only change
 * the content and visibility of widgets that already exist. Text reaches panel 0 by direct calls
 * and by the bar's own messageChanged signal, and both end in SetHintText. Clicks travel the other
 * way: a panel calls its OnClick, which emits a signal of the bar.
 */
#include "widgets/StatusPanels.h"

#include "widgets/ImageList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QRadialGradient>

// One sunken panel of the status bar; clickable panels report a left click.
class TStatusPanel : public QFrame {
public:
    TStatusPanel(const QString& name, QWidget* parent) : QFrame(parent)
    {
        setObjectName(name);
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 0, 4, 0);
        layout->setSpacing(4);
    }

    // Left empty on a panel that takes no clicks; mouseReleaseEvent tests it before calling.
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release must fall inside the panel, so pressing here and letting go elsewhere
        // cancels the click.
        if (event->button() == Qt::LeftButton && OnClick && rect().contains(event->position().toPoint()))
            OnClick();
        QFrame::mouseReleaseEvent(event);
    }
};

// The red state indicator: a lit lamp.
class TStateIndicator : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // At 16 by 16 this is 8 - 1.5 = 6.5; half of the 1 pixel pen lies outside the radius, so
        // the circle ends at 7 and is not clipped at 8.
        const qreal radius = qMin(width(), height()) / 2.0 - 1.5;
        const QPointF centre(width() / 2.0, height() / 2.0);
        // The centre of the glow sits a third of the radius up and to the left, so the darkest
        // colour falls near the lower right rim.
        QRadialGradient glow(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
        glow.setColorAt(0, QColor(0xFF, 0x9A, 0x8A));
        glow.setColorAt(0.45, QColor(0xE5, 0x22, 0x13));
        glow.setColorAt(1, QColor(0x8C, 0x0B, 0x04));
        p.setPen(QPen(QColor(0x70, 0x08, 0x03), 1));
        p.setBrush(glow);
        p.drawEllipse(centre, radius, radius);
    }
};

TStatusPanels::TStatusPanels(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("SBar"));
    setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));

    // The order must match enum Panel: the index of a name is the index of its panel.
    const char* const names[PanelCount] = {"SBarHint", "SBarProgress", "SBarText", "SBarFilter", "SBarError"};
    for (int i = 0; i < PanelCount; ++i)
        FPanels[i] = new TStatusPanel(QString::fromLatin1(names[i]), this);

    FHintLabel = new QLabel(FPanels[HintPanel]);
    FHintLabel->setObjectName(QStringLiteral("SBarHintText"));
    FHintLabel->setMinimumWidth(0);
    // Ignored keeps a long hint from widening the panel and the window with it; the tool tip set
    // in SetHintText carries the whole text.
    FHintLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FPanels[HintPanel]->layout()->addWidget(FHintLabel);
    FPanels[HintPanel]->setMinimumWidth(100);

    FProgress = new QProgressBar(FPanels[ProgressPanel]);
    FProgress->setObjectName(QStringLiteral("DisplayProgress"));
    FProgress->setMaximumHeight(14);
    FProgress->setTextVisible(false);
    FProgress->hide();
    FPanels[ProgressPanel]->layout()->setContentsMargins(2, 2, 2, 2);
    FPanels[ProgressPanel]->layout()->addWidget(FProgress);
    // The width is fixed on the panel, not on the bar inside it, so showing or hiding the progress
    // bar does not move the neighbours.
    FPanels[ProgressPanel]->setFixedWidth(150);

    FTextLabel = new QLabel(FPanels[TextPanel]);
    FTextLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FPanels[TextPanel]->layout()->addWidget(FTextLabel);
    FPanels[TextPanel]->setMinimumWidth(50);

    FFilterImage = new QLabel(FPanels[FilterPanel]);
    FFilterImage->setFixedSize(16, 16);
    FFilterLabel = new QLabel(QStringLiteral("Фильтр"), FPanels[FilterPanel]);
    FPanels[FilterPanel]->layout()->addWidget(FFilterImage);
    FPanels[FilterPanel]->layout()->addWidget(FFilterLabel);
    FPanels[FilterPanel]->setMinimumWidth(70);
    FPanels[FilterPanel]->setCursor(Qt::PointingHandCursor);
    FPanels[FilterPanel]->setToolTip(QStringLiteral("Серверный фильтр"));
    FPanels[FilterPanel]->OnClick = [this] { emit FilterPanelClicked(); };
    // Hidden before it is added below: QStatusBar shows an added widget unless it was hidden
    // explicitly.
    FPanels[FilterPanel]->hide();

    auto* lamp = new TStateIndicator(FPanels[ErrorPanel]);
    lamp->setObjectName(QStringLiteral("SBarErrorLamp"));
    FPanels[ErrorPanel]->layout()->setContentsMargins(6, 1, 6, 1);
    FPanels[ErrorPanel]->layout()->addWidget(lamp);
    FPanels[ErrorPanel]->setCursor(Qt::PointingHandCursor);
    FPanels[ErrorPanel]->setToolTip(QStringLiteral("Последняя ошибка"));
    FPanels[ErrorPanel]->OnClick = [this] { emit ErrorIndicatorClicked(); };
    FPanels[ErrorPanel]->hide();

    // Every panel is a permanent widget: a status tip then goes to panel 0 instead of covering
    // the panels, as the bar's own temporary message would.
    addPermanentWidget(FPanels[HintPanel], 3);
    addPermanentWidget(FPanels[ProgressPanel], 0);
    // Of the spare width the hint gets three shares and this panel one; the panels with 0 get
    // none.
    addPermanentWidget(FPanels[TextPanel], 1);
    addPermanentWidget(FPanels[FilterPanel], 0);
    addPermanentWidget(FPanels[ErrorPanel], 0);
    // The empty text sent when a message is cleared empties panel 0 as well.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& text) { SetHintText(text); });
}

void TStatusPanels::SetImages(TImageList* images)
{
    FImages = images;
    FFilterImage->setPixmap(images ? images->Pixmap(FilterImageIndex) : QPixmap());
}

QString TStatusPanels::HintText() const { return FHintLabel->text(); }

void TStatusPanels::SetHintText(const QString& text)
{
    if (FHintLabel->text() == text)
        return;
    FHintLabel->setText(text);
    FPanels[HintPanel]->setToolTip(text);
    // repaint() paints inside the call, where update() would wait for the event loop.
    if (isVisible())
        FHintLabel->repaint();
}

QWidget* TStatusPanels::ProgressContainer() const { return FPanels[ProgressPanel]; }

QString TStatusPanels::PanelText(int panel) const
{
    switch (panel) {
    case HintPanel: return FHintLabel->text();
    case TextPanel: return FTextLabel->text();
    case FilterPanel: return FFilterLabel->text();
    // The progress and error panels hold no text and answer like an unknown index.
    default: return {};
    }
}

void TStatusPanels::SetPanelText(int panel, const QString& text)
{
    switch (panel) {
    // Goes through SetHintText so that the tool tip and the immediate painting follow.
    case HintPanel: SetHintText(text); break;
    case TextPanel: FTextLabel->setText(text); break;
    case FilterPanel: FFilterLabel->setText(text); break;
    default: break;
    }
}

// isHidden() tells the panel's own state; isVisible() would also be false while the window is not
// shown.
bool TStatusPanels::FilterPanelVisible() const { return !FPanels[FilterPanel]->isHidden(); }

void TStatusPanels::SetFilterPanelVisible(bool visible) { FPanels[FilterPanel]->setVisible(visible); }

bool TStatusPanels::ErrorIndicatorVisible() const { return !FPanels[ErrorPanel]->isHidden(); }

void TStatusPanels::SetErrorIndicatorVisible(bool visible) { FPanels[ErrorPanel]->setVisible(visible); }

QWidget* TStatusPanels::PanelWidget(int panel) const { return panel >= 0 && panel < PanelCount ? FPanels[panel] : nullptr; }
