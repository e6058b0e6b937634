// Runs every script of tests/pascal/scripts: the output must match its "// expect: TEXT" lines
// in order; "// expect runtime error: TEXT" ends the expected output with a runtime error whose
// message contains TEXT, raised on the line of that comment.

#include "pascal/PascalEngine.h"
#include "util/DateTime.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "TestPrint.h"

namespace {

QString ScriptsDir() { return QStringLiteral(GMD_SOURCE_DIR "/tests/pascal/scripts"); }

// RuntimeLine counts from 1 and means something only when RuntimeError is not empty; an empty text
// stands for a run that must succeed.
struct TExpectations {
    QStringList Output;
    QString RuntimeError;
    int RuntimeLine = 0;
};

// Collects the expectations in the order of the lines, not of execution, so a script's comments
// must stand in the order in which it prints. If there are several run-time errors, the last one
// counts.
TExpectations ReadExpectations(const QString& text)
{
    TExpectations e;
    const QStringList lines = text.split('\n');
    static const QRegularExpression expect(QStringLiteral("// expect: (.*)$"));
    static const QRegularExpression runtime(QStringLiteral("// expect runtime error: (.*)$"));
    for (int i = 0; i < lines.size(); ++i) {
        // The colon right after "expect" keeps the two patterns apart: a run-time error line does
        // not match this one.
        if (auto m = expect.match(lines[i]); m.hasMatch())
            e.Output.append(m.captured(1));
        if (auto m = runtime.match(lines[i]); m.hasMatch()) {
            e.RuntimeError = m.captured(1).trimmed();
            e.RuntimeLine = i + 1;
        }
    }
    return e;
}

// The parameter is the file name of one script.
class ScriptTest : public ::testing::TestWithParam<QString> {};

TEST_P(ScriptTest, OutputMatchesExpectations)
{
    QFile file(ScriptsDir() + "/" + GetParam());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    TExpectations expected = ReadExpectations(text);

    Pascal::TPascalEngine engine;
    engine.SetScriptPaths({ScriptsDir()});
    QString output;
    engine.SetOutput([&](const QString& s) { output += s; });
    auto program = engine.Compile(text);
    ASSERT_FALSE(program->Messages().HasErrors()) << program->Messages().AsInfo().toStdString();
    bool ok = program->Execute({}, 10000);

    // "a\nb\n" splits into "a", "b" and an empty rest, which is dropped. Only one is removed, so
    // an empty line printed last still counts.
    QStringList lines = output.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    EXPECT_EQ(lines.join('\n').toStdString(), expected.Output.join('\n').toStdString());
    if (expected.RuntimeError.isEmpty()) {
        EXPECT_TRUE(ok) << program->Messages().AsInfo().toStdString();
    } else {
        ASSERT_FALSE(ok);
        ASSERT_GE(program->Messages().Count(), 1);
        // The last message is taken because notes from compiling may come before the run-time
        // error.
        const Pascal::TMessage& m = program->Messages().Items().back();
        EXPECT_TRUE(m.Text.contains(expected.RuntimeError)) << m.AsInfo().toStdString();
        EXPECT_EQ(m.Line, expected.RuntimeLine) << m.AsInfo().toStdString();
    }
}

// Called while the tests are being registered, so a new .pas file becomes a test without a change
// here.
std::vector<QString> ScriptNames()
{
    std::vector<QString> names;
    for (const QString& n : QDir(ScriptsDir()).entryList({"*.pas"}, QDir::Files, QDir::Name))
        names.push_back(n);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptTest, ::testing::ValuesIn(ScriptNames()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             QString n = info.param;
                             // Drops ".pas", as GoogleTest allows only letters, digits and
                             // underscores in these names; the script files must be named
                             // accordingly.
                             n.chop(4);
                             return n.toStdString();
                         });

// What a script sets in FormatSettings holds for its run only, also when the run fails.
TEST(ScriptSettings, FormatSettingsComeBackAfterTheRun)
{
    const QChar before = FormatSettings().DecimalSeparator;
    // The same script ends normally in the first round and with an exception in the second. Both
    // print "0#5" first, which proves that the setting was in force.
    for (const char* tail : {"end", "  raise Exception.Create('x');\nend"}) {
        Pascal::TPascalEngine engine;
        QString output;
        engine.SetOutput([&](const QString& s) { output += s; });
        auto program = engine.Compile(
            QStringLiteral("begin\n  FormatSettings.DecimalSeparator := '#';\n  PrintLn(FloatToStr(0.5));\n") + tail);
        ASSERT_FALSE(program->Messages().HasErrors()) << program->Messages().AsInfo().toStdString();
        // The result is not checked, since the second round is meant to fail.
        program->Execute({}, 10000);
        EXPECT_EQ(output.trimmed().toStdString(), "0#5");
        EXPECT_EQ(FormatSettings().DecimalSeparator, before);
    }
}

}  // namespace
