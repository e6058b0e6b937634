#pragma once
// TGmdApplication: the application object. Exceptions that escape an event handler (a click, a
// key, a timer, an idle slot) end up here instead of unwinding through Qt's event loop, which
// does not allow them; they go to the application exception handler and the loop goes on.

#include <QApplication>

class TGmdApplication : public QApplication {
    Q_OBJECT
public:
    TGmdApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
