#pragma once
// TFBarCustomize: the tool bar customisation dialog. Changes apply to the bars at once: ticks
// show and hide bars and their items, items move up and down and may start a group, and items of
// the offered categories are added to the chosen bar.

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;
class TBar;
class TToolBarManager;

class TFBarCustomize : public QDialog {
    Q_OBJECT
public:
    explicit TFBarCustomize(TToolBarManager* manager, QWidget* parent = nullptr);

    TBar* CurrentBar() const;
    void SelectBar(const QString& name);
    // Adds the command at row of the command list after the current link of the current bar.
    void AddCommand(int row);

    QListWidget* BarList() const { return FBars; }
    QListWidget* LinkList() const { return FLinks; }
    QComboBox* CategoryBox() const { return FCategory; }
    QListWidget* CommandList() const { return FCommands; }

private:
    void FillBars();
    void FillLinks(int select);
    void FillCommands();
    void UpdateButtons();
    void MoveCurrent(int delta);

    TToolBarManager* FManager;
    QListWidget* FBars;
    QListWidget* FLinks;
    QComboBox* FCategory;
    QListWidget* FCommands;
    QPushButton* FUp;
    QPushButton* FDown;
    QPushButton* FGroup;
    QPushButton* FRemove;
    QPushButton* FAdd;
    bool FFilling = false;
};
