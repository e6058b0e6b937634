#pragma once
// The main window's print, export and help services: "Печать" shows the print preview of the
// active view of ObjectsGrid, "Excel" and "HTML" ask the save dialog SD for a file and export
// the view to it (the dialog also offers the other formats), "Помощь" opens the help file.
// Exports and printouts that take longer than a second show the status bar's progress bar.

#include "export/ExportTable.h"

#include <QString>
#include <QStringList>

class QWidget;
class TFmain;
class TReportLink;

// The view the services work on: the active level's view (table or card view); nullptr for none.
QWidget* ActiveGridView(TFmain& window);
// The exported table of the active view, as the services and batch runs write it.
TExportTable ActiveGridTable(TFmain& window, const TExportProgress& progress = {});

// The window's report link, made on first use with the printing settings of the user's
// "printing.ini" (per-user folder); a printout keeps its page set-up there for the next run.
TReportLink& ReportLinkOf(TFmain& window);

// ActionPrint: the title rule of the view-name box, then the modal print preview.
void PrintObjectsGrid(TFmain& window);
// ActionExportToExcel / ActionExportToHTML: the save dialog with this format's filter first,
// then the export. A cancelled dialog writes nothing; a failed export shows its reason.
void ExportObjectsGrid(TFmain& window, TExportFormat format);

// The file name with its extension replaced by the format's ("report.XLS" -> "report.xls").
QString ExportFileName(const QString& chosen, TExportFormat format);
// The save dialog's filter of a format (the files' extension in capitals and small letters).
QString ExportDialogFilter(TExportFormat format);

QString PrintingSettingsPath();

// The help file: "help.chm", then "help.mht", in the folders in turn; empty when none exists.
QString FindHelpFile(const QStringList& folders);
// The folders the help is looked for in: the current folder, then the executable's.
QStringList HelpFolders();
