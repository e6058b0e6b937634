/*
 * Places a grid between the shared prompt and button strips so that the user can pick a record.
 * The constructor builds the window without data; Bind then attaches the data set, makes the
 * columns and puts the focus in the grid, so it has to be called before the dialog is run.
 */
#include "ui/UGridSelect.h"

#include "db/DataSet.h"
#include "ui/SelectDialogParts.h"
#include "widgets/TableView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TFGridSelect::TFGridSelect(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FGridSelect"));
    setWindowTitle(QStringLiteral("Выбор из списка"));
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FPrompt = AddPromptStrip(*this, *layout, QStringLiteral("Panel1"), 41);

    FGrid = new TGridTableView(this);
    FGrid->setObjectName(QStringLiteral("sGrid"));
    // Incremental search is the one option switched on here; those that would change records or
    // rearrange the columns are switched off.
    TGridTableOptions options;
    options.IncrementalSearch = true;
    options.Editing = false;
    options.Inserting = false;
    options.Deleting = false;
    options.Appending = false;
    options.ImmediateEditor = false;
    options.EnterToNextCell = false;
    options.GroupByBox = false;
    options.Grouping = false;
    options.QuickCustomization = false;
    options.ColumnHiding = false;
    FGrid->SetOptions(options);
    layout->addWidget(FGrid, 1);

    const TOkCancelButtons buttons = AddOkCancelStrip(*this, *layout, QStringLiteral("Panel2"));
    FOkButton = buttons.Ok;
    FCancelButton = buttons.Cancel;
    // The index is checked so that only a double-click on an actual row confirms.
    connect(FGrid->TreeView(), &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            accept();
    });

    resize(WindowWidth, WindowHeight);
}

void TFGridSelect::Bind(TDataSet& dataSet, const QString& prompt, bool showHeader)
{
    FPrompt->setText(prompt);
    FGrid->BeginUpdate();
    FGrid->SetDataSet(&dataSet);
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField& field = dataSet.Fields(i);
        // Hidden fields are skipped and the order is kept: of three fields with the second hidden,
        // the first and third become columns.
        if (field.Visible())
            FGrid->AddColumn(field.FieldName(), field.DisplayLabel());
    }
    FGrid->EndUpdate();
    QHeaderView* header = FGrid->TreeView()->header();
    // In this mode the sections share the width and the user cannot drag them to another size.
    header->setSectionResizeMode(QHeaderView::Stretch);  // columns fitted to the width
    header->setVisible(showHeader);
    NameListByPrompt(*FGrid->TreeView(), prompt, *this);
    FGrid->TreeView()->setFocus(Qt::OtherFocusReason);
    // Focus given to the dialog itself is passed on to the tree, so typing starts a search.
    setFocusProxy(FGrid->TreeView());
}
