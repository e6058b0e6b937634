#pragma once
// TFAbout: the about box ("О программе") with the application caption, its version and the
// legal notice. The same window serves as the start-up splash: frameless, without its button,
// with the label "Инициализация..." shown.

#include <QDialog>
#include <QIcon>

class QLabel;
class QPushButton;

class TFAbout : public QDialog {
    Q_OBJECT
public:
    enum class TMode { AboutBox, Splash };

    explicit TFAbout(TMode mode = TMode::AboutBox, QWidget* parent = nullptr);

    // Shows the splash and paints it at once, before the slow start-up steps block the loop.
    void ShowSplash();

    QLabel* LabelTitle() const { return FLabelTitle; }
    QLabel* LabelVersion() const { return FLabelVersion; }
    QLabel* LabelInit() const { return FLabelInit; }
    QPushButton* OkButton() const { return FOkButton; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TMode FMode;
    QLabel* FLabelTitle;
    QLabel* FLabelVersion;
    QLabel* FLabelInit;
    QPushButton* FOkButton;
};

// The program's own icon, used when no AppName + ".ico" lies beside the executable.
QIcon BuiltInApplicationIcon();

// Shows the modal about box centred on the parent.
void ShowAboutBox(QWidget* parent);
