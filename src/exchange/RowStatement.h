#pragma once
// TRowStatement: a statement of the import prepared once and run for every packet row (or read
// row by row), its values bound by position in the data layer's own storage forms (BindValue).
// The import's statements carry a parameter per copied column and run once per row; binding
// them by name would look every name up again for every row.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class TConnection;
class TDbStatement;
class TVariant;

class TRowStatement {
public:
    // Prepares sql on the connection; EDatabaseError when it does not compile.
    TRowStatement(TConnection& connection, const QString& sql);
    ~TRowStatement();
    TRowStatement(const TRowStatement&) = delete;
    TRowStatement& operator=(const TRowStatement&) = delete;

    int ParameterCount() const;
    // position counts from 0 in the order the parameters first appear in the text.
    void Bind(int position, const TVariant& value);
    void BindNull(int position);
    void BindInteger(int position, qint64 value);
    void BindDouble(int position, double value);
    // Text (UTF-8) or bytes read in place: they must stay where they are until the position is
    // bound again or the statement goes.
    void BindStaticText(int position, const char* bytes, qsizetype size);
    void BindStaticBlob(int position, const char* bytes, qsizetype size);
    // A date and time as the ISO text the database keeps it, in the position's own buffer.
    void BindDateTimeText(int position, double value);
    // Runs the statement once with the values bound (they stay bound for the next run) and
    // returns the number of rows it changed. EDatabaseError on failure.
    int Execute();

    // Reading: steps to the next row; false at the end (the statement is then reset).
    bool Next();
    // A column of the current row as an integer, or nullopt when it does not hold one.
    std::optional<qint64> ColumnInteger(int column) const;
    // A column of the current row as text ("" for Null), and whether it is Null.
    QString ColumnText(int column) const;
    bool ColumnIsNull(int column) const;

private:
    TConnection& FConnection;
    std::unique_ptr<TDbStatement> FStatement;
    std::vector<QByteArray> FTexts;  // bytes of the texts bound, by position
};
