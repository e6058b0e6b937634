/*
 * Puts a script's dialogs on a text terminal: questions go out through the console's Write and
 * replies come back through ReadLine. Ask is the common path. It shows the prompt with its choices
 * and present value, parses the reply by editor kind and repeats until it fits; the input boxes
 * and the multi-field dialog build on it. GridSelect and TreeSelect print numbered records instead
 * and move the data set to the chosen one. End of input cancels a question, and without an
 * interactive console Ask and both select methods throw before they write anything.
 */
#include "scripting/ConsoleDialogs.h"

#include "db/DataSet.h"
#include "scripting/RecordTree.h"
#include "scripting/ScriptMessages.h"
#include "util/Exceptions.h"

#include <QSet>

#include <climits>
#include <cmath>
#include <cstdio>

#include <unistd.h>

namespace {

// An empty or null value gives an empty string, which makes Ask leave out the brackets. Booleans
// use words that ParseAnswer accepts, so a shown value can be typed back.
QString ShownValue(const TVariant& value)
{
    if (value.IsEmptyOrNull())
        return QString();
    if (value.Type() == TVarType::Boolean)
        return value.AsBoolean() ? QStringLiteral("да") : QStringLiteral("нет");
    if (value.IsDateTime())
        return DateTimeToStr(value.AsDateTime());
    return value.AsString();
}

// The answer typed for an editor of that kind; raises EConvertError for text of another kind.
TVariant ParseAnswer(const QString& answer, TDialogRowEditor editor)
{
    const QString text = answer.trimmed();
    switch (editor) {
    case TDialogRowEditor::Integer: return TVariant(StrToInt64(text));
    case TDialogRowEditor::Float: return TVariant(StrToFloat(text));
    // The time of day is cut off: 45000.75 becomes 45000.
    case TDialogRowEditor::Date: return TVariant::FromDateTime(std::trunc(StrToDateTime(text)));
    case TDialogRowEditor::CheckBox: {
        const QString word = text.toLower();
        for (const char* yes : {"да", "д", "1", "true", "yes", "y"})
            if (word == QString::fromUtf8(yes))
                return TVariant(true);
        for (const char* no : {"нет", "н", "0", "false", "no", "n"})
            if (word == QString::fromUtf8(no))
                return TVariant(false);
        throw EConvertError(QStringLiteral("\"%1\" is neither да nor нет").arg(answer));
    }
    // Text is returned untrimmed, so blanks around it count. A combo box answer is not compared
    // with the listed items, so other text is accepted too.
    case TDialogRowEditor::Text:
    case TDialogRowEditor::ComboBox: return TVariant(answer);
    }
    return TVariant(answer);
}

// The multi-field dialog of the console: its rows asked in order.
class TConsoleMultiFieldDialog : public TMemoryMultiFieldDialog {
public:
    explicit TConsoleMultiFieldDialog(TConsoleDialogs& console) : FConsole(console) {}

    // Returns 1 once all rows are answered and 2 when input ends. Each answer is stored at once,
    // so rows answered before a cancel keep their new values.
    int ShowModal() override
    {
        const QString asker = QStringLiteral("TexDialogBox.ShowModal");
        bool first = true;
        for (int index = 0; index < RowCount(); ++index) {
            const TDialogRow& row = Row(index);
            // The information text goes above the first question only.
            const QString prompt = first && !InfoText().isEmpty() ? InfoText() + u'\n' + row.Caption : row.Caption;
            first = false;
            const std::optional<TVariant> answer = FConsole.Ask(asker, prompt, row.Value, row.Editor, row.Items);
            if (!answer)
                return 2;
            SetRowValue(index, ValueOfRowType(*answer, row.ValueType));
        }
        // An empty line returns the empty present value, which still counts as an answer and gives
        // 1; only the end of input gives 2.
        if (RowCount() == 0) {
            // A dialog without rows still asks whether to go on.
            if (!FConsole.Ask(asker, InfoText().isEmpty() ? QStringLiteral("Ok") : InfoText(), TVariant(),
                              TDialogRowEditor::Text))
                return 2;
        }
        return 1;
    }

private:
    TConsoleDialogs& FConsole;
};

}  // namespace

TConsole StandardConsole()
{
    TConsole console;
    // Only standard input is tested: with piped input the console is not interactive, and
    // questions are refused.
    console.Interactive = isatty(STDIN_FILENO) == 1;
    // A line longer than the buffer is put together from pieces of up to 1023 bytes. No value
    // means that input ended with nothing read; a bare newline gives an empty string instead. Ask
    // depends on this difference, as the first cancels and the second keeps the present value.
    console.ReadLine = []() -> std::optional<QString> {
        QByteArray line;
        char buffer[1024];
        for (;;) {
            if (!std::fgets(buffer, sizeof buffer, stdin))
                break;
            line += buffer;
            if (line.endsWith('\n'))
                break;
        }
        if (line.isEmpty())
            return std::nullopt;
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // Decoding waits for the whole line, because a piece may end in the middle of a multi-byte
        // character.
        return QString::fromUtf8(line);
    };
    // Questions go to stderr, so they don't mix into redirected output. Flushing stdout first
    // makes earlier script output appear before the question.
    console.Write = [](const QString& text) {
        std::fflush(stdout);
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    };
    return console;
}

void TConsoleDialogs::RequireTerminal(const QString& asker) const
{
    // ReadLine is tested as well because calling an empty std::function would throw
    // std::bad_function_call instead of the message that names the asker.
    if (!FConsole.Interactive || !FConsole.ReadLine)
        throw Exception(ScriptText::NoUserInterface(asker));
}

// Returns no value at end of input, the present value for an empty line, and otherwise the parsed
// reply. With prompt "Count" and present value 5 the question reads "Count [5]: "; typing "abc"
// for an Integer editor writes the error and asks again.
std::optional<TVariant> TConsoleDialogs::Ask(const QString& asker, const QString& prompt, const TVariant& present,
                                             TDialogRowEditor editor, const QStringList& items)
{
    RequireTerminal(asker);
    const QString shown = ShownValue(present);
    QString question = prompt;
    if (!items.isEmpty())
        question += QStringLiteral(" (") + items.join(QStringLiteral(" | ")) + u')';
    if (!shown.isEmpty())
        question += QStringLiteral(" [") + shown + u']';
    question += QStringLiteral(": ");
    for (;;) {
        FConsole.Write(question);
        const std::optional<QString> line = FConsole.ReadLine();
        if (!line)
            return std::nullopt;
        // The present value goes back unparsed, with its type unchanged. A line of blanks is not
        // empty and goes to ParseAnswer.
        if (line->isEmpty())
            return present;
        try {
            return ParseAnswer(*line, editor);
        } catch (const Exception& e) {
            FConsole.Write(QStringLiteral("Неверное значение: ") + e.Message() + u'\n');
        }
    }
}

std::shared_ptr<TMultiFieldDialog> TConsoleDialogs::CreateMultiFieldDialog()
{
    // The dialog keeps a reference to this object, which must therefore outlive it.
    return std::make_shared<TConsoleMultiFieldDialog>(*this);
}

bool TConsoleDialogs::InputText(const QString& prompt, QString& text)
{
    const std::optional<TVariant> answer = Ask(QStringLiteral("InputBoxEx"), prompt, TVariant(text), TDialogRowEditor::Text);
    if (!answer)
        return false;
    // An accepted present text passes through MemoLinesText as well; on cancel the caller's text
    // is left alone.
    text = MemoLinesText(answer->AsString());
    return true;
}

// Ask accepts any 64-bit number, so the int range is checked here: 3000000000 parses but exceeds
// INT_MAX, and the question is repeated. On cancel value stays unchanged.
bool TConsoleDialogs::InputInteger(const QString& prompt, int& value)
{
    for (;;) {
        const std::optional<TVariant> answer =
            Ask(QStringLiteral("InputBoxEx"), prompt, TVariant(value), TDialogRowEditor::Integer);
        if (!answer)
            return false;
        const qint64 number = answer->AsInteger();
        if (number >= INT_MIN && number <= INT_MAX) {
            value = int(number);
            return true;
        }
        FConsole.Write(QStringLiteral("Неверное значение: %1 is out of the integer range\n").arg(number));
    }
}

bool TConsoleDialogs::InputFloat(const QString& prompt, float& value)
{
    const std::optional<TVariant> answer =
        Ask(QStringLiteral("InputBoxEx"), prompt, TVariant(double(value)), TDialogRowEditor::Float);
    if (!answer)
        return false;
    // The reply is narrowed to float precision: 16777217 is stored as 16777216.
    value = float(answer->AsFloat());
    return true;
}

bool TConsoleDialogs::InputDate(const QString& prompt, TDateTime& value)
{
    // The present date is offered without its time, so accepting it with an empty line also drops
    // the time from value.
    const std::optional<TVariant> answer =
        Ask(QStringLiteral("InputBoxEx"), prompt, TVariant::FromDateTime(std::trunc(value)), TDialogRowEditor::Date);
    if (!answer)
        return false;
    value = std::trunc(answer->AsDateTime());
    return true;
}

// Unlike in Ask, a blank line cancels here, since there is no present value to keep. The refusal
// is written for text that is not a number as well as for a number the caller's test rejects.
std::optional<int> TConsoleDialogs::AskRecordNumber(const std::function<bool(int)>& choosable, const QString& refusal)
{
    for (;;) {
        FConsole.Write(QStringLiteral("Номер записи (пустая строка - отмена): "));
        const std::optional<QString> line = FConsole.ReadLine();
        if (!line || line->trimmed().isEmpty())
            return std::nullopt;
        bool ok = false;
        const int number = line->trimmed().toInt(&ok);
        // The test runs only on a number that parsed; toInt clears ok for other text and for
        // values beyond int.
        if (ok && choosable(number))
            return number;
        FConsole.Write(refusal + u'\n');
    }
}

namespace {

// The visible fields of a record as one line.
QString RecordLine(const TDataSet& dataSet, const TVariantArray& values)
{
    QStringList cells;
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        if (dataSet.Fields(i).Visible())
            cells << ShownValue(values.value(i));
    return cells.join(QStringLiteral(" | "));
}

}  // namespace

bool TConsoleDialogs::GridSelect(TDataSet& dataSet, const QString& prompt, bool showHeader)
{
    const QString asker = QStringLiteral("GridSelect");
    RequireTerminal(asker);
    if (!prompt.isEmpty())
        FConsole.Write(prompt + u'\n');
    if (showHeader) {
        QStringList captions;
        // Columns are picked by the same test and order as in RecordLine, so captions and cells
        // match by position.
        for (int i = 0; i < dataSet.FieldCount(); ++i)
            if (dataSet.Fields(i).Visible())
                captions << dataSet.Fields(i).DisplayLabel();
        FConsole.Write(QStringLiteral("    ") + captions.join(QStringLiteral(" | ")) + u'\n');
    }
    int count = 0;
    TVariantArray values;
    // Record numbers start at 1 and the last one read becomes the upper limit. With three records
    // 1 to 3 are accepted, 0 and 4 refused; with none, only cancelling ends the question.
    for (int recNo = 1; dataSet.ReadRecord(recNo, values); ++recNo) {
        FConsole.Write(QStringLiteral("%1. %2\n").arg(recNo).arg(RecordLine(dataSet, values)));
        count = recNo;
    }
    const std::optional<int> chosen = AskRecordNumber([count](int number) { return number >= 1 && number <= count; },
                                                      QStringLiteral("Нет записи с таким номером"));
    if (!chosen)
        return false;
    dataSet.SetRecNo(*chosen);
    return true;
}

bool TConsoleDialogs::TreeSelect(TDataSet& dataSet, const QString& keyField, const QString& parentField, const QString& prompt,
                                 const TVariant& rootValue)
{
    const QString asker = QStringLiteral("TreeSelect");
    RequireTerminal(asker);
    if (!prompt.isEmpty())
        FConsole.Write(prompt + u'\n');
    const TRecordTree tree(dataSet, keyField, parentField, rootValue);
    TVariantArray values;
    // All levels share one values buffer, so a record's line must be written before its children
    // are read over it. Each level indents by two spaces.
    std::function<void(int, int)> write = [&](int recNo, int level) {
        dataSet.ReadRecord(recNo, values);
        FConsole.Write(QString(level * 2, u' ') + QStringLiteral("%1. %2\n").arg(recNo).arg(RecordLine(dataSet, values)));
        for (int child : tree.Children(recNo))
            write(child, level + 1);
    };
    // Holds the numbers of the printed records, gathered by the same walk as write, so a record
    // outside the printed tree can't be chosen.
    QSet<int> shown;
    std::function<void(int)> collect = [&](int recNo) {
        shown.insert(recNo);
        for (int child : tree.Children(recNo))
            collect(child);
    };
    for (int top : tree.TopRecords()) {
        write(top, 0);
        collect(top);
    }
    // Only printed records without children can be chosen: if record 1 has the single child 2 and
    // 2 has none, 1 is refused and 2 accepted.
    const std::optional<int> chosen =
        AskRecordNumber([&](int number) { return shown.contains(number) && !tree.HasChildren(number); },
                        QStringLiteral("Выберите запись без подчинённых записей"));
    if (!chosen)
        return false;
    dataSet.SetRecNo(*chosen);
    return true;
}
