#pragma once
// TReportLink: the printed form of an object grid (dxComponentPrinter1Link1) and its settings:
// A4 paper, margins 12.7 mm with the page header and footer 6.35 mm from the paper's edge, the
// footer with the date and time printed (left), the machine and the user (centre) and
// "Страница n из m" (right); the report title in bold 19-pixel Times New Roman on the first page;
// the columns shrunk or widened to the page width with the grid's proportions (the font shrinks
// with them when the grid is wider than the page); the column headers again on every page; group
// rows expanded; the colours of a style sheet ("Green", or "Professional").
//
// The link paints an exported table (see GridExport.h) onto any printer; the preview dialog
// shows it, and page set-up and printing are done from the preview.

#include "export/ExportTable.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QObject>
#include <QPageLayout>
#include <QString>

class QPainter;
class QPrinter;
class QWidget;

struct TReportStyleSheet {
    QString Name;
    QColor HeaderBackground;
    QColor HeaderText;
    QColor GroupBackground;
    QColor GroupText;
    QColor EvenRow;
    QColor OddRow;
    QColor Lines;
    QColor Title;
};

// The two style sheets, "Green" first.
const QVector<TReportStyleSheet>& ReportStyleSheets();

class TReportLink : public QObject {
    Q_OBJECT
public:
    explicit TReportLink(QObject* parent = nullptr);

    static constexpr double MarginMm = 12.7;
    static constexpr double HeaderFooterMm = 6.35;

    // The link's own title, printed when the view-name box names no layout of the user's.
    const QString& OwnTitle() const { return FOwnTitle; }
    void SetOwnTitle(const QString& title) { FOwnTitle = title; }
    // The title of the next printout: the view-name box's text unless it shows the generated
    // layout " Простой список" (or nothing), then the link's own title.
    QString TitleFor(const QString& viewName) const;
    // The title of the printout being made (or last made).
    const QString& ReportTitle() const { return FReportTitle; }
    void SetReportTitle(const QString& title) { FReportTitle = title; }

    QString DocumentCaption() const { return QStringLiteral("Отчет"); }
    QFont TitleFont() const;
    const QPageLayout& PageLayout() const { return FPageLayout; }
    void SetPageLayout(const QPageLayout& layout) { FPageLayout = layout; }
    const TReportStyleSheet& StyleSheet() const;
    void SetStyleSheet(const QString& name);  // an unknown name keeps the current sheet

    // The printing settings kept between runs (paper, orientation, margins, style sheet) in the
    // INI file at path, group "Printing"; a missing or unreadable file keeps the defaults. Save
    // raises nothing: settings that cannot be kept are only not kept.
    void LoadSettings(const QString& path);
    void SaveSettings(const QString& path) const;

    // The footer's who and when; filled by the print from the machine and the user's login.
    QDateTime PrintedAt;
    QString MachineName;
    QString UserName;

    QString FooterLeft() const;
    QString FooterCentre() const;
    static QString FooterRight(int page, int pages);

    // The rows of the table each page holds (a list of [first, end) ranges), for this printer's
    // page and resolution.
    QVector<QPair<int, int>> Paginate(const TExportTable& table, QPrinter& printer) const;
    // Paints every page (or the printer's page range) of the table; progress in pages.
    void Print(const TExportTable& table, QPrinter& printer, const TExportProgress& progress = {}) const;
    // Applies the link's paper and margins to a printer (full-page painting).
    void SetUpPrinter(QPrinter& printer) const;

private:
    struct TMetrics;
    TMetrics Measure(const TExportTable& table, QPrinter& printer) const;
    void PaintPage(QPainter& painter, const TExportTable& table, const TMetrics& metrics, int first, int end, int page,
                   int pages) const;

    QString FOwnTitle;
    QString FReportTitle;
    QPageLayout FPageLayout;
    QString FStyleSheet = QStringLiteral("Green");
};

// The modal preview of the table through the link (page set-up and printing from its tool bar).
// Returns when the preview is closed.
void ShowPrintPreview(TReportLink& link, const TExportTable& table, QWidget* parent, const TExportProgress& progress = {});
