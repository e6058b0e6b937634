/*
 * Both printing and exporting first read the active grid view into a TExportTable, then hand that
 * table to the print preview or to a file writer. The save dialog and the report link are looked
 * up among the window's children and reused, so a choice made in one run can carry over to the
 * next. Both operations do their work inside a try block whose handler reports the exception while
 * it is still current. The help functions stand apart and only search folders for a file.
 */
#include "ui/GridPrintExport.h"

#include "ui/GridExport.h"
#include "ui/ReportLink.h"
#include "ui/Umain.h"
#include "ui/Uogrid.h"
#include "widgets/Grid.h"
#include "widgets/StatusPanels.h"

#include "export/ExportWriters.h"
#include "startup/UDM.h"
#include "util/ErrorBox.h"
#include "util/Exceptions.h"
#include "util/Folders.h"
#include "util/UserInteraction.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressBar>
#include <QSysInfo>

namespace {

// The status bar's progress bar, shown once an operation has run for a second.
class TStatusProgress {
public:
    // The clock starts with the object, so the one-second delay counts from construction and not
    // from the first report.
    explicit TStatusProgress(TFmain& window) : FWindow(window) { FClock.start(); }
    // Runs on exceptions too, so a failed export doesn't leave the bar on screen. A bar that was
    // never shown is left alone.
    ~TStatusProgress()
    {
        if (FShown && FWindow.SBar()) {
            FWindow.SBar()->DisplayProgress()->hide();
            FWindow.SBar()->ProgressContainer()->hide();
        }
    }
    TStatusProgress(const TStatusProgress&) = delete;
    TStatusProgress& operator=(const TStatusProgress&) = delete;

    // Work in phases of the same weight: reading the records, then writing or painting them.
    TExportProgress Phase(int phase, int phases)
    {
        // The callback holds this object's address, so it must not be called after the
        // TStatusProgress is gone.
        return [this, phase, phases](int done, int total) { Report(phase, phases, done, total); };
    }

private:
    void Report(int phase, int phases, int done, int total)
    {
        // The clock matters only until the bar appears; after that each report updates it.
        if (!FShown && FClock.elapsed() < 1000)
            return;
        TStatusPanels* bar = FWindow.SBar();
        if (!bar)
            return;
        QProgressBar* progress = bar->DisplayProgress();
        if (!FShown) {
            FShown = true;
            progress->setRange(0, 1000);
            bar->ProgressContainer()->show();
            progress->show();
        }
        // A total of zero counts as a finished phase, which avoids dividing by zero, and a count
        // above the total is capped at full.
        const double part = total > 0 ? double(qMin(done, total)) / total : 1.0;
        // The bar runs from 0 to 1000 over all phases together. In the second of two phases, 50 of
        // 200 records give 1000 * (1 + 0.25) / 2 = 625.
        progress->setValue(int(1000.0 * (phase + part) / phases));
        TLongOperation::KeepPainting();
    }

    TFmain& FWindow;
    QElapsedTimer FClock;
    bool FShown = false;
};

// The dialog is made on first use and found again by its object name. The window owns it, so
// callers must not delete it, and whatever they set on it stays for the next export.
QFileDialog& SaveDialog(TFmain& window)
{
    auto* dialog = window.findChild<QFileDialog*>(QStringLiteral("SD"), Qt::FindDirectChildrenOnly);
    if (!dialog) {
        dialog = new QFileDialog(&window);
        dialog->setObjectName(QStringLiteral("SD"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
    }
    return *dialog;
}

QString UpperExtension(TExportFormat format) { return QString::fromLatin1(ExportFormatInfo(format).Extension).toUpper(); }

// Compares whole filter texts, so it recognises only those built by ExportDialogFilter. Without a
// match it leaves format as it was, which lets a caller preset a fallback.
bool FormatOfFilter(const QString& filter, TExportFormat& format)
{
    for (TExportFormat candidate : ExportFormats()) {
        if (ExportDialogFilter(candidate) == filter) {
            format = candidate;
            return true;
        }
    }
    return false;
}

// Call this only from inside a catch block, because it picks up the exception being handled.
// EAbort is caught first and ends the operation without a message.
void ReportFailure(TFmain& window)
{
    const std::exception_ptr error = std::current_exception();
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (const Exception& e) {
        // The log and the red indicator as for every error, and the reason in a box: a file
        // that was not written must not pass for written.
        window.ApplicationEventsException(error);
        ShowErrorBox(e.Message());
    }
}

}  // namespace

QWidget* ActiveGridView(TFmain& window)
{
    TObjectViews* views = TObjectViews::Find(window);
    if (!views || !views->Grid())
        return nullptr;
    TGridLevel* level = views->Grid()->ActiveLevel();
    return level ? level->View() : nullptr;
}

// Without an active view the table comes back empty instead of raising an error. Column properties
// are looked up on demand through the callback, which returns null for a column that has no
// configuration.
TExportTable ActiveGridTable(TFmain& window, const TExportProgress& progress)
{
    QWidget* view = ActiveGridView(window);
    TObjectViews* views = TObjectViews::Find(window);
    if (!view || !views)
        return {};
    const TColumnEditorProperties editors = [views, view](int column) -> const TEditProperties* {
        const TColumnConfig* config = views->ColumnConfigOf(view, column);
        return config ? &config->Properties : nullptr;
    };
    return ExportTableOfView(view, editors, progress);
}

TReportLink& ReportLinkOf(TFmain& window)
{
    auto* link = window.findChild<TReportLink*>(QStringLiteral("dxComponentPrinter1Link1"), Qt::FindDirectChildrenOnly);
    if (!link) {
        link = new TReportLink(&window);
        link->LoadSettings(PrintingSettingsPath());
    }
    return *link;
}

void PrintObjectsGrid(TFmain& window)
{
    QWidget* view = ActiveGridView(window);
    if (!view)
        return;
    try {
        TReportLink& link = ReportLinkOf(window);
        // The table is declared outside the inner block so that the busy state and the progress
        // bar end before the preview opens, while the data lives on.
        TExportTable table;
        {
            TLongOperation busy;
            TStatusProgress progress(window);
            table = ActiveGridTable(window, progress.Phase(0, 1));
        }
        link.SetReportTitle(link.TitleFor(window.ViewNameBox() ? window.ViewNameBox()->currentText() : QString()));
        // The link and the table carry the same title, so the table takes it from the link after
        // the title rule has been applied.
        table.Title = link.ReportTitle();
        link.PrintedAt = QDateTime::currentDateTime();
        link.MachineName = QSysInfo::machineHostName();
        link.UserName = window.DM() ? window.DM()->UserLogin() : QString();
        TStatusProgress progress(window);
        ShowPrintPreview(link, table, &window, progress.Phase(0, 1));
        // Reached only once the preview has returned without an exception, so a failed printout
        // leaves the stored settings as they were.
        link.SaveSettings(PrintingSettingsPath());
    } catch (...) {
        ReportFailure(window);
    }
}

// Cuts at the last dot only, so "a.b.XLS" becomes "a.b.xls". A leading dot is not taken for the
// start of an extension, and the folder is kept.
QString ExportFileName(const QString& chosen, TExportFormat format)
{
    const QFileInfo info(chosen);
    const QString extension = QString::fromLatin1(ExportFormatInfo(format).Extension);
    QString base = info.fileName();
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot > 0)
        base.truncate(dot);
    return info.dir().filePath(base + u'.' + extension);
}

QString ExportDialogFilter(TExportFormat format)
{
    QString filter = QString::fromLatin1(ExportFormatInfo(format).Filter);
    // "Excel files (*.XLS)" matches "*.xls" as well.
    const QString lower = QStringLiteral(" *.") + QString::fromLatin1(ExportFormatInfo(format).Extension) + u')';
    // Drops the closing bracket so the second pattern fits inside: "Excel files (*.XLS)" becomes
    // "Excel files (*.XLS *.xls)".
    filter.chop(1);
    return filter + lower;
}

void ExportObjectsGrid(TFmain& window, TExportFormat format)
{
    QWidget* view = ActiveGridView(window);
    if (!view)
        return;
    QFileDialog& dialog = SaveDialog(window);
    QStringList filters{ExportDialogFilter(format)};
    for (TExportFormat other : ExportFormats())
        if (other != format)
            filters << ExportDialogFilter(other);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    dialog.setDefaultSuffix(UpperExtension(format));
    // Clears the name that an earlier export may have left in the reused dialog.
    dialog.selectFile(QString());
    // The default suffix follows the filter the user picks.
    const QMetaObject::Connection follow =
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
            TExportFormat picked;
            if (FormatOfFilter(filter, picked))
                dialog.setDefaultSuffix(UpperExtension(picked));
        });
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // The dialog outlives this call, so without disconnecting, each export would add one more
    // handler to it.
    QObject::disconnect(follow);
    if (!accepted)
        return;
    // Starts as the requested format and stays so if the selected filter matches none of the known
    // ones.
    TExportFormat chosen = format;
    FormatOfFilter(dialog.selectedNameFilter(), chosen);
    const QString selected = dialog.selectedFiles().first();
    const QString path = ExportFileName(selected, chosen);
    // The dialog asked about replacing the file it was given; a file the changed extension names
    // is not replaced without asking either.
    if (QFileInfo(path) != QFileInfo(selected) && QFileInfo(path).isFile()
        && Dialogs().MessageBox(QStringLiteral("Файл \"%1\" уже существует. Заменить его?").arg(QDir::toNativeSeparators(path)),
                                ApplicationTitle(), TMsgIcon::Question, TMsgButtons::YesNo)
               != TMsgResult::Yes)
        return;
    try {
        TLongOperation busy;
        TStatusProgress progress(window);
        // The whole table is read before the writer is called, so an error while reading leaves
        // the target file untouched. Reading fills the first half of the bar and writing the
        // second.
        const TExportTable table = ActiveGridTable(window, progress.Phase(0, 2));
        WriteExportFile(table, path, chosen, progress.Phase(1, 2));
    } catch (...) {
        ReportFailure(window);
    }
}

QString PrintingSettingsPath() { return PerUserFolder() + QStringLiteral("printing.ini"); }

QString FindHelpFile(const QStringList& folders)
{
    // The name is the outer loop, so "help.chm" in a later folder wins over "help.mht" in an
    // earlier one.
    for (const char* name : {"help.chm", "help.mht"}) {
        for (const QString& folder : folders) {
            const QFileInfo file(QDir(folder), QString::fromLatin1(name));
            if (file.isFile())
                return file.absoluteFilePath();
        }
    }
    return {};
}

QStringList HelpFolders()
{
    QStringList folders{QDir::currentPath()};
    const QString executable = ExecutableFolder();
    // Skips the executable's folder when it is also the current one, so no folder is searched
    // twice.
    if (!executable.isEmpty() && QDir(executable) != QDir::current())
        folders << executable;
    return folders;
}
