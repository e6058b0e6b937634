#pragma once
// TFFilterDlg: the server filter dialog of the object views. Created once at start-up and owned
// by the program; the filter builder inside it comes with the filter views. The check box
// CBSaveToBase ("Сохранить в качестве фильтра по умолчанию") is hidden for non-administrators.

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;

class TFFilterDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFFilterDlg(QWidget* parent = nullptr);

    QCheckBox* CBSaveToBase() const { return FSaveToBase; }
    QWidget* FilterArea() const { return FFilterArea; }

private:
    QCheckBox* FSaveToBase;
    QWidget* FFilterArea;
    QDialogButtonBox* FButtons;
};
