#pragma once
// TQueryFilter: the server filter of a business object, a condition added to its select
// statement, with its readable form and the filter dialog's saved criteria. Stored in the
// metadata in the form of QueryFilterFormat.h.

#include "util/Exceptions.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// A stored filter that cannot be read. The message is always "Неверный формат данных фильтра";
// Check() names the check that failed, for logs and tests.
class EQueryFilterFormatError : public EReadError {
public:
    explicit EQueryFilterFormatError(QString check);
    const char* ClassName() const override { return "EQueryFilterFormatError"; }
    [[noreturn]] void Raise() const override { throw *this; }
    const QString& Check() const { return FCheck; }

private:
    QString FCheck;
};

class TQueryFilter {
public:
    // The SQL condition added to the statement; empty means no server filter.
    const QString& ConditionText() const { return FConditionText; }
    void SetConditionText(const QString& text) { FConditionText = text; }

    // Readable form: the hint of the filter button and the status bar text.
    const QString& DisplayText() const { return FDisplayText; }
    void SetDisplayText(const QString& text) { FDisplayText = text; }

    // The filter dialog's own saved state; opaque here.
    const QByteArray& Criteria() const { return FCriteria; }
    void SetCriteria(const QByteArray& criteria) { FCriteria = criteria; }
    void ClearCriteria() { FCriteria.clear(); }

    // Empties all three parts.
    void Clear();

    // Writes the stored form. Raises EConvertError when a text holds a character that the
    // stored form's code page cannot represent (it would come back as another character), and
    // EWriteError when the device refuses the bytes.
    void SaveToStream(QIODevice& stream) const;
    QByteArray SaveToBytes() const;

    // Reads the stored form from the stream's position to its end. Damaged data raises
    // EQueryFilterFormatError and leaves the filter as it was.
    void LoadFromStream(QIODevice& stream);
    void LoadFromBytes(const QByteArray& bytes);

private:
    QString FConditionText;
    QString FDisplayText;
    QByteArray FCriteria;
};
