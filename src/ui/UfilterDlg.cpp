#include "ui/UfilterDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

TFFilterDlg::TFFilterDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FFilterDlg"));
    setWindowTitle(QStringLiteral("Серверный фильтр"));

    FFilterArea = new QWidget(this);
    FFilterArea->setObjectName(QStringLiteral("PanelFilter"));
    FFilterArea->setMinimumSize(480, 260);

    FSaveToBase = new QCheckBox(QStringLiteral("Сохранить в качестве фильтра по умолчанию"), this);
    FSaveToBase->setObjectName(QStringLiteral("CBSaveToBase"));

    FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    FButtons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FFilterArea, 1);
    layout->addWidget(FSaveToBase);
    layout->addWidget(FButtons);
}
