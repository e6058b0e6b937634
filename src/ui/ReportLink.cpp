/*
 * Lays an exported table out on printer pages, paints them and shows them in Qt's print preview.
 * ShowPrintPreview prepares the printer and answers each paint request with Print, which splits
 * the rows into pages, measures once more and paints page by page. Paginate and PaintPage both
 * work from Measure's row and title heights, so a change to the vertical spacing in one must be
 * made in the other. The page layout and style sheet live in the link, are changed from the
 * preview, and can be kept in an INI file.
 */
#include "ui/ReportLink.h"

#include "widgets/Accessibility.h"
#include "util/DateTime.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace {

// The leading space is part of the name and the comparison is exact, so a view named without it is
// printed as a title.
const QString PlainListName = QStringLiteral(" Простой список");

// Screen pixels the grid's widths are given in.
constexpr double ScreenDpi = 96.0;

}  // namespace

const QVector<TReportStyleSheet>& ReportStyleSheets()
{
    // Values follow the member order of TReportStyleSheet, so a colour inserted in the middle of
    // the struct shifts the ones after it. The first entry is also the fallback of StyleSheet().
    static const QVector<TReportStyleSheet> sheets{
        {QStringLiteral("Green"), QColor(0x9d, 0xc3, 0x9d), Qt::black, QColor(0xd5, 0xe8, 0xd5), Qt::black, Qt::white,
         QColor(0xf0, 0xf7, 0xf0), QColor(0x6a, 0x9a, 0x6a), QColor(0x1e, 0x4d, 0x1e)},
        {QStringLiteral("Professional"), QColor(0x3d, 0x5a, 0x80), Qt::white, QColor(0xdc, 0xe3, 0xec), Qt::black, Qt::white,
         QColor(0xf2, 0xf4, 0xf7), QColor(0x8a, 0x98, 0xaa), QColor(0x1d, 0x2d, 0x44)},
    };
    return sheets;
}

TReportLink::TReportLink(QObject* parent)
    : QObject(parent),
      FPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm),
                  QPageLayout::Millimeter)
{
    setObjectName(QStringLiteral("dxComponentPrinter1Link1"));
}

QString TReportLink::TitleFor(const QString& viewName) const
{
    if (viewName.isEmpty() || viewName == PlainListName)
        return FOwnTitle;
    return viewName;
}

QFont TReportLink::TitleFont() const
{
    // The size is in screen pixels; Measure replaces it with one scaled to the printer.
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(19);
    font.setBold(true);
    return font;
}

const TReportStyleSheet& TReportLink::StyleSheet() const
{
    // The returned reference points into the static list, so it stays valid after the call.
    for (const TReportStyleSheet& sheet : ReportStyleSheets())
        if (sheet.Name == FStyleSheet)
            return sheet;
    return ReportStyleSheets().first();
}

// Since unknown names are dropped here, a name from an INI file or the preview's box can be passed
// in unchecked.
void TReportLink::SetStyleSheet(const QString& name)
{
    for (const TReportStyleSheet& sheet : ReportStyleSheets())
        if (sheet.Name == name)
            FStyleSheet = name;
}

void TReportLink::LoadSettings(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Printing"));
    // An id that gives no valid page size leaves the whole page layout as it was, orientation and
    // margins included; the style sheet is still read.
    const QPageSize paper(QPageSize::PageSizeId(settings.value(QStringLiteral("PaperSize"), int(QPageSize::A4)).toInt()));
    const auto orientation = settings.value(QStringLiteral("Orientation")).toString() == QLatin1StringView("Landscape")
                                 ? QPageLayout::Landscape
                                 : QPageLayout::Portrait;
    // Each margin falls back by itself: 5 is taken as 5 mm, while a missing, non-numeric, negative
    // or 100 mm and larger value becomes 12.7.
    auto margin = [&settings](const char* key) {
        bool ok = false;
        const double mm = settings.value(QLatin1StringView(key)).toDouble(&ok);
        return ok && mm >= 0 && mm < 100 ? mm : MarginMm;
    };
    const QMarginsF margins(margin("MarginLeft"), margin("MarginTop"), margin("MarginRight"), margin("MarginBottom"));
    if (paper.isValid())
        FPageLayout = QPageLayout(paper, orientation, margins, QPageLayout::Millimeter);
    SetStyleSheet(settings.value(QStringLiteral("StyleSheet"), FStyleSheet).toString());
}

void TReportLink::SaveSettings(const QString& path) const
{
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Printing"));
    settings.setValue(QStringLiteral("PaperSize"), int(FPageLayout.pageSize().id()));
    settings.setValue(QStringLiteral("Orientation"), FPageLayout.orientation() == QPageLayout::Landscape
                                                         ? QStringLiteral("Landscape")
                                                         : QStringLiteral("Portrait"));
    // Asked for in millimetres whatever unit the layout holds, because LoadSettings reads the
    // numbers as millimetres.
    const QMarginsF margins = FPageLayout.margins(QPageLayout::Millimeter);
    settings.setValue(QStringLiteral("MarginLeft"), margins.left());
    settings.setValue(QStringLiteral("MarginTop"), margins.top());
    settings.setValue(QStringLiteral("MarginRight"), margins.right());
    settings.setValue(QStringLiteral("MarginBottom"), margins.bottom());
    settings.setValue(QStringLiteral("StyleSheet"), FStyleSheet);
    settings.sync();
}

QString TReportLink::FooterLeft() const
{
    return DateToStr(EncodeDateTime(PrintedAt)) + u' ' + TimeToStr(EncodeDateTime(PrintedAt));
}

QString TReportLink::FooterCentre() const
{
    // With either name empty, plain joining gives the other one without a stray space.
    if (MachineName.isEmpty() || UserName.isEmpty())
        return MachineName + UserName;
    return MachineName + u' ' + UserName;
}

QString TReportLink::FooterRight(int page, int pages) { return QStringLiteral("Страница %1 из %2").arg(page).arg(pages); }

void TReportLink::SetUpPrinter(QPrinter& printer) const
{
    // The layout first: setting it takes the printer back to painting inside the margins.
    printer.setPageLayout(FPageLayout);
    printer.setFullPage(true);
    printer.setDocName(DocumentCaption());
}

// Everything in the printer's device pixels.
struct TReportLink::TMetrics {
    // Starts at (0, 0), which is the paper's corner only while the printer paints in full-page
    // mode.
    QRectF Paper;
    QRectF Content;        // inside the margins
    double HeaderTop = 0;  // the page header's band: from the paper's edge to the content
    double FooterBottom = 0;
    QFont Text;
    QFont Bold;
    QFont Title;
    QFont Footer;
    // One height for column headers, group rows and record rows; Paginate relies on that to count
    // rows by division.
    double RowHeight = 0;
    double TitleHeight = 0;
    // Holds one entry more than there are columns; the last is the right edge of the grid.
    QVector<double> ColumnLefts;  // ColumnLefts[i] to ColumnLefts[i + 1]
};

TReportLink::TMetrics TReportLink::Measure(const TExportTable& table, QPrinter& printer) const
{
    TMetrics m;
    const int dpi = printer.resolution();
    // Device pixels per millimetre: at 600 dpi about 23.6, so 6.35 mm is 150 pixels.
    const double mm = dpi / 25.4;
    m.Paper = QRectF(QPointF(0, 0), printer.pageLayout().fullRectPixels(dpi).size());
    const QMarginsF margins = printer.pageLayout().marginsPixels(dpi);
    m.Content = m.Paper.marginsRemoved(margins);
    // With a top margin under 6.35 mm the band starts at the content's edge instead of inside it;
    // the footer is limited the same way.
    m.HeaderTop = qMin(HeaderFooterMm * mm, m.Content.top());
    m.FooterBottom = m.Paper.bottom() - qMin(HeaderFooterMm * mm, m.Paper.bottom() - m.Content.bottom());

    // Shrink to the page width with the fonts, widen to it with the columns only.
    double gridWidth = 0;
    // Columns count as at least 8 pixels wide. The same floor is used for the column edges below,
    // so the shares add up to the full content width.
    for (const TExportColumn& column : table.Columns)
        gridWidth += qMax(8, column.Width);
    const double screenToDevice = dpi / ScreenDpi;
    const double natural = gridWidth * screenToDevice;
    // At 600 dpi a 1000-pixel grid needs 6250 device pixels; A4 portrait with 12.7 mm margins
    // offers about 4360, so shrink is about 0.7 and the 9-point text becomes about 6.3 points. A
    // grid that fits gives 1.0, so text is never enlarged.
    const double shrink = natural > m.Content.width() && natural > 0 ? m.Content.width() / natural : 1.0;
    // Below six tenths the text is too small to read; narrower columns elide it instead.
    const double fontScale = qMax(0.6, shrink);

    m.Text = QFont(QStringLiteral("Arial"));
    m.Text.setPointSizeF(9 * fontScale);
    m.Bold = m.Text;
    m.Bold.setBold(true);
    m.Footer = QFont(QStringLiteral("Arial"));
    m.Footer.setPointSizeF(8);
    m.Title = TitleFont();
    // Scaled by resolution alone, not by the grid's shrink: 19 screen pixels become 119 at 600
    // dpi.
    m.Title.setPixelSize(qRound(19 * screenToDevice));
    // Metrics are taken against the printer, so the heights are in its pixels and not the
    // screen's.
    const QFontMetricsF text(m.Text, &printer);
    m.RowHeight = std::ceil(text.height() * 1.35);
    m.TitleHeight = table.Title.isEmpty() ? 0 : std::ceil(QFontMetricsF(m.Title, &printer).height() * 1.6);

    m.ColumnLefts << m.Content.left();
    double x = m.Content.left();
    for (const TExportColumn& column : table.Columns) {
        // Widths 100 and 300 on 4000 pixels of content put the edges at 0, 1000 and 4000 from the
        // left margin.
        x += gridWidth > 0 ? m.Content.width() * qMax(8, column.Width) / gridWidth : 0;
        m.ColumnLefts << x;
    }
    return m;
}

QVector<QPair<int, int>> TReportLink::Paginate(const TExportTable& table, QPrinter& printer) const
{
    const TMetrics m = Measure(table, printer);
    QVector<QPair<int, int>> pages;
    const int total = int(table.Rows.size());
    int first = 0;
    // The body runs at least once, so an empty table still yields one page, [0, 0), with title,
    // column headers and footer.
    do {
        double room = m.Content.height() - m.RowHeight;  // the column headers
        if (pages.isEmpty())
            room -= m.TitleHeight;
        // Rounds down so that no row is cut at the bottom; the minimum of one row keeps the loop
        // advancing on very low pages. With 1000 pixels of room after the headers, rows of 60 and
        // a title of 120, forty rows split into [0, 14), [14, 30) and [30, 40).
        int fits = qMax(1, int(room / m.RowHeight));
        const int end = qMin(total, first + fits);
        pages.append({first, end});
        first = end;
    } while (first < total);
    return pages;
}

void TReportLink::PaintPage(QPainter& painter, const TExportTable& table, const TMetrics& m, int first, int end, int page,
                            int pages) const
{
    const TReportStyleSheet& sheet = StyleSheet();
    const double pad = m.RowHeight * 0.2;
    // From here y moves down by the title, the header row and then each row, the same heights
    // Paginate subtracted.
    double y = m.Content.top();

    // The page header's band (above the content, from 6.35 mm).
    painter.fillRect(QRectF(m.Content.left(), m.HeaderTop, m.Content.width(), m.Content.top() - m.HeaderTop - pad),
                     sheet.GroupBackground);

    // Must agree with Paginate, which reserves the title's height on the first page alone. A
    // printed range starting at page 2 therefore has no title.
    if (page == 1 && !table.Title.isEmpty()) {
        painter.setFont(m.Title);
        painter.setPen(sheet.Title);
        painter.drawText(QRectF(m.Content.left(), y, m.Content.width(), m.TitleHeight), Qt::AlignCenter, table.Title);
        y += m.TitleHeight;
    }

    auto cellRect = [&](int column, double top) {
        return QRectF(m.ColumnLefts[column] + pad, top, m.ColumnLefts[column + 1] - m.ColumnLefts[column] - 2 * pad, m.RowHeight);
    };
    auto alignment = [](TExportAlignment a) {
        switch (a) {
        case TExportAlignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
        case TExportAlignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
        case TExportAlignment::Left: break;
        }
        return Qt::AlignLeft | Qt::AlignVCenter;
    };
    const int columns = int(table.Columns.size());
    QPen lines(sheet.Lines);
    // Three pixels at 600 dpi, and no thinner than one on coarse devices.
    lines.setWidthF(qMax(1.0, painter.device()->logicalDpiX() / 200.0));

    // Column headers.
    painter.fillRect(QRectF(m.Content.left(), y, m.Content.width(), m.RowHeight), sheet.HeaderBackground);
    // Set before the captions are elided, because painter.fontMetrics() measures with the current
    // font.
    painter.setFont(m.Bold);
    painter.setPen(sheet.HeaderText);
    for (int c = 0; c < columns; ++c) {
        const QRectF r = cellRect(c, y);
        painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(table.Columns[c].Caption, Qt::ElideRight, int(r.width())));
    }
    // No brush is set on the painter, so drawRect adds just an outline and leaves the header's
    // fill visible.
    painter.setPen(lines);
    painter.drawRect(QRectF(m.Content.left(), y, m.Content.width(), m.RowHeight));
    // Column lines through the header and the record rows; a group row spans the columns.
    auto columnLines = [&](double top, bool inner) {
        for (int c = 0; c <= columns; ++c)
            if (inner || c == 0 || c == columns)
                painter.drawLine(QPointF(m.ColumnLefts[c], top), QPointF(m.ColumnLefts[c], top + m.RowHeight));
    };
    columnLines(y, true);
    y += m.RowHeight;

    for (int i = first; i < end; ++i) {
        const TExportRow& row = table.Rows[i];
        const QRectF band(m.Content.left(), y, m.Content.width(), m.RowHeight);
        if (row.IsGroup()) {
            painter.fillRect(band, sheet.GroupBackground);
            painter.setFont(m.Bold);
            painter.setPen(sheet.GroupText);
            // Deeper groups are indented by one row height per level: level 2 with rows of 60
            // starts 132 pixels in, padding included.
            const QRectF r = band.adjusted(pad + row.GroupLevel * m.RowHeight, 0, -pad, 0);
            painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(row.GroupText, Qt::ElideRight, int(r.width())));
        } else {
            // Shading counts from the page's first row, group rows included, so it restarts on
            // every page.
            painter.fillRect(band, (i - first) % 2 ? sheet.OddRow : sheet.EvenRow);
            painter.setFont(m.Text);
            painter.setPen(Qt::black);
            // A row with fewer cells than columns leaves the rest blank; surplus cells are not
            // drawn.
            for (int c = 0; c < columns && c < row.Cells.size(); ++c) {
                const QRectF r = cellRect(c, y);
                QString text = row.Cells[c].Text;
                // Rows are one line high, so line breaks are flattened: "a\r\nb" is printed as "a
                // b".
                text.replace(u'\n', u' ');
                text.remove(u'\r');
                painter.drawText(r, alignment(table.Columns[c].Alignment),
                                 painter.fontMetrics().elidedText(text, Qt::ElideRight, int(r.width())));
            }
        }
        // Lines come after the band's fill, which would cover them, and need their pen back
        // because the text changed it.
        painter.setPen(lines);
        painter.drawLine(QPointF(band.left(), band.bottom()), QPointF(band.right(), band.bottom()));
        columnLines(y, !row.IsGroup());
        y += m.RowHeight;
    }

    // Footer: from the content's end to 6.35 mm above the paper's edge.
    painter.setFont(m.Footer);
    painter.setPen(Qt::black);
    // The three footer texts share this rectangle and differ in horizontal alignment; bottom
    // alignment sets them on the 6.35 mm line.
    const QRectF footer(m.Content.left(), m.Content.bottom() + pad, m.Content.width(), m.FooterBottom - m.Content.bottom() - pad);
    painter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, FooterLeft());
    painter.drawText(footer, Qt::AlignHCenter | Qt::AlignBottom, FooterCentre());
    painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom, FooterRight(page, pages));
}

void TReportLink::Print(const TExportTable& table, QPrinter& printer, const TExportProgress& progress) const
{
    const QVector<QPair<int, int>> pages = Paginate(table, printer);
    const TMetrics metrics = Measure(table, printer);
    int from = 1, to = int(pages.size());
    // Page numbers count from 1, and a missing end means the last page. For a five-page table, a
    // range of 2 to 9 prints pages 2 to 5.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    // The page set-up of the preview sets a new page layout, which paints inside the margins
    // again; the link measures from the paper's edge.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    for (int page = from; page <= to; ++page) {
        // The painter already starts on a fresh page, so a new one is requested just between
        // pages.
        if (page > from)
            printer.newPage();
        // The footer gets the page's number in the whole table and the full page count, while
        // progress below counts the printed range: page 2 of 5 can be step 1 of 4.
        PaintPage(painter, table, metrics, pages[page - 1].first, pages[page - 1].second, page, int(pages.size()));
        if (progress)
            progress(page - from + 1, to - from + 1);
    }
    painter.end();
}

namespace {

// The preview's own tool bar names its buttons by their actions; its zoom box, page number and
// overflow button have no words of their own.
void NamePreviewControls(QPrintPreviewDialog& preview)
{
    auto* toolBar = preview.findChild<QToolBar*>();
    if (!toolBar)
        return;
    // Being editable tells the zoom box from the style sheet box, which shares the tool bar by the
    // time this runs.
    for (QComboBox* box : toolBar->findChildren<QComboBox*>())
        if (box->isEditable()) {
            box->setAccessibleName(QStringLiteral("Масштаб"));
            box->lineEdit()->setAccessibleName(QStringLiteral("Масштаб"));
        }
    // Runs after the zoom box's inner edit has its name; otherwise that edit would be named as the
    // page number too.
    for (QLineEdit* edit : toolBar->findChildren<QLineEdit*>())
        if (edit->accessibleName().isEmpty())
            edit->setAccessibleName(QStringLiteral("Номер страницы"));
    // The pages take the keys (scrolling, paging) where the preview is given the focus.
    if (auto* pages = preview.findChild<QPrintPreviewWidget*>())
        if (auto* view = pages->findChild<QGraphicsView*>())
            pages->setFocusProxy(view);
    if (auto* more = toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("Другие кнопки панели"));
    NameDialogControls(preview);
}

}  // namespace

void ShowPrintPreview(TReportLink& link, const TExportTable& table, QWidget* parent, const TExportProgress& progress)
{
    QPrinter printer(QPrinter::HighResolution);
    // Done before the dialog is built on this printer, so the first preview already has the link's
    // paper and margins.
    link.SetUpPrinter(printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(link.DocumentCaption());
    // The style sheet is chosen in the preview's tool bar, beside page set-up and printing.
    auto* toolBar = preview.findChild<QToolBar*>();
    auto* previewWidget = preview.findChild<QPrintPreviewWidget*>();
    if (toolBar && previewWidget) {
        auto* sheets = new QComboBox(toolBar);
        sheets->setObjectName(QStringLiteral("StyleSheetBox"));
        sheets->setToolTip(QStringLiteral("Стиль"));
        for (const TReportStyleSheet& sheet : ReportStyleSheets())
            sheets->addItem(sheet.Name);
        // Selected before the signal is connected, so filling the box does not trigger a repaint.
        sheets->setCurrentText(link.StyleSheet().Name);
        toolBar->addSeparator();
        toolBar->addWidget(sheets);
        // A new choice is stored in the link first; updatePreview then leads back to Print, which
        // reads the colours from there.
        QObject::connect(sheets, &QComboBox::currentTextChanged, previewWidget, [&link, previewWidget](const QString& name) {
            link.SetStyleSheet(name);
            previewWidget->updatePreview();
        });
    }
    NamePreviewControls(preview);
    // Captures by reference are valid because exec() below blocks until the preview closes, and
    // the dialog, as the connection's context, ends it.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
        link.Print(table, *target, progress);
        // Page set-up made in the preview stays with the link for the next printout.
        link.SetPageLayout(target->pageLayout());
    });
    preview.exec();
}
