#include "ui/UGridSelect.h"

#include "db/DataSet.h"
#include "ui/widgets/TableView.h"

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

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setMinimumHeight(41);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(5, 5, 5, 5);
    FPrompt = new QLabel(top);
    FPrompt->setObjectName(QStringLiteral("cxLabel1"));
    FPrompt->setTextFormat(Qt::PlainText);
    FPrompt->setWordWrap(true);
    topLayout->addWidget(FPrompt);
    layout->addWidget(top);

    FGrid = new TGridTableView(this);
    FGrid->setObjectName(QStringLiteral("sGrid"));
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

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->addStretch(1);
    FOkButton = new QPushButton(QStringLiteral("Ok"), bottom);
    FOkButton->setObjectName(QStringLiteral("btnOk"));
    FOkButton->setDefault(true);
    FCancelButton = new QPushButton(QStringLiteral("Cancel"), bottom);
    FCancelButton->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(FOkButton);
    buttons->addWidget(FCancelButton);
    layout->addWidget(bottom);
    connect(FOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);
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
        if (field.Visible())
            FGrid->AddColumn(field.FieldName(), field.DisplayLabel());
    }
    FGrid->EndUpdate();
    QHeaderView* header = FGrid->TreeView()->header();
    header->setSectionResizeMode(QHeaderView::Stretch);  // columns fitted to the width
    header->setVisible(showHeader);
    FGrid->TreeView()->setFocus(Qt::OtherFocusReason);
    setFocusProxy(FGrid->TreeView());
}
