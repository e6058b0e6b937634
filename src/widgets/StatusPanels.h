#pragma once
// TStatusPanels: the main window's status bar with its five panels, by index:
//   0 text: the application hint (tool tips of the hovered command, messages of long operations,
//     texts scripts assign); a new hint replaces the old one
//   1 container (150 wide) holding the progress bar DisplayProgress, hidden until shown
//   2 text, empty
//   3 image and text "Фильтр" (70 wide), shown while the active object has a server filter;
//     a click emits FilterPanelClicked
//   4 the red state indicator, hidden until an error is signalled; a click emits ErrorIndicatorClicked

#include "widgets/ImageList.h"

#include <QPointer>
#include <QStatusBar>

class QLabel;
class QProgressBar;
class TStatusPanel;

class TStatusPanels : public QStatusBar {
    Q_OBJECT
public:
    enum Panel { HintPanel = 0, ProgressPanel = 1, TextPanel = 2, FilterPanel = 3, ErrorPanel = 4, PanelCount = 5 };
    static constexpr int FilterImageIndex = 9;

    explicit TStatusPanels(QWidget* parent = nullptr);

    // The images of the filter panel (ActionsImages).
    void SetImages(TImageList* images);

    QString HintText() const;
    // Shows the text in panel 0 and paints it at once, so a hint set before a long operation
    // is seen while it runs.
    void SetHintText(const QString& text);

    QWidget* ProgressContainer() const;
    QProgressBar* DisplayProgress() const { return FProgress; }

    QString PanelText(int panel) const;
    void SetPanelText(int panel, const QString& text);

    bool FilterPanelVisible() const;
    void SetFilterPanelVisible(bool visible);
    bool ErrorIndicatorVisible() const;
    void SetErrorIndicatorVisible(bool visible);

    QWidget* PanelWidget(int panel) const;

signals:
    void FilterPanelClicked();
    void ErrorIndicatorClicked();

private:
    TStatusPanel* FPanels[PanelCount];
    QLabel* FHintLabel;
    QLabel* FTextLabel;
    QLabel* FFilterImage;
    QLabel* FFilterLabel;
    QProgressBar* FProgress;
    QPointer<TImageList> FImages;
};
