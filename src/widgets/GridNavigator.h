#pragma once
// TGridNavigator: the button strip under a grid view that moves through its data set and
// inserts, deletes, edits, posts, cancels and refreshes, with the "record N of M" text.

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;
class TDataSet;

enum class TGridNavigatorButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

class TGridNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TGridNavigator(QWidget* parent = nullptr);

    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const { return FDataSet; }
    void SetButtonVisible(TGridNavigatorButton button, bool visible);
    void SetButtonEnabled(TGridNavigatorButton button, bool enabled);
    bool ButtonEnabled(TGridNavigatorButton button) const;
    QToolButton* Button(TGridNavigatorButton button) const;
    // Left offset of the buttons, in pixels.
    void SetOffset(int pixels);
    // Records before and in the view: the view says what N of M is (a detail shows its own rows).
    void SetPosition(int recordNumber, int recordCount);
    // Replaces what Insert does (a detail view inserts with its master's key).
    void SetInsertHandler(std::function<void()> handler) { FInsertHandler = std::move(handler); }
    void Click(TGridNavigatorButton button);
    // Enables the buttons by the data set's state.
    void UpdateButtons();

signals:
    void ActionFailed(const QString& message);

private:
    QPointer<QWidget> FSpacer;
    TDataSet* FDataSet = nullptr;
    QToolButton* FButtons[10] = {};
    bool FAllowed[10] = {true, true, true, true, true, true, true, true, true, true};
    QLabel* FPosition = nullptr;
    std::function<void()> FInsertHandler;
};
