#pragma once
// The one application object the widget tests need (offscreen platform, set by CTest; forced
// here too so the binary also runs by hand).

#include <QApplication>

inline QApplication* WidgetsTestApp()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_widgets";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

// Counts the emissions of a signal while it lives.
class TSignalCounter {
public:
    template <typename Sender, typename Signal>
    TSignalCounter(Sender* sender, Signal signal)
    {
        FConnection = QObject::connect(sender, signal, [this] { ++FCount; });
    }
    ~TSignalCounter() { QObject::disconnect(FConnection); }
    int count() const { return FCount; }

private:
    QMetaObject::Connection FConnection;
    int FCount = 0;
};
