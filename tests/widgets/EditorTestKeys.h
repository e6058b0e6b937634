#pragma once
// Keys typed into widgets the way a person types them: press and release through the
// application, so event filters and shortcuts see them as they would.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

inline void KeyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

inline void KeyClicks(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        Qt::Key key = Qt::Key_unknown;
        if (c.isDigit())
            key = Qt::Key(Qt::Key_0 + (c.unicode() - '0'));
        else if (c.unicode() >= 'a' && c.unicode() <= 'z')
            key = Qt::Key(Qt::Key_A + (c.unicode() - 'a'));
        else if (c == u' ')
            key = Qt::Key_Space;
        else if (c == u'.')
            key = Qt::Key_Period;
        else if (c == u',')
            key = Qt::Key_Comma;
        else if (c == u'-')
            key = Qt::Key_Minus;
        KeyClick(widget, key, Qt::NoModifier, QString(c));
    }
}
