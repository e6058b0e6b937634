/*
 * Turns script text into a program object and runs it, reporting failures of either stage as
 * messages in that program. Compile lexes a built-in prelude and the host's text, feeds both to
 * one compiler and returns a program even when the text has errors. ExecuteWith refuses a program
 * that has compile errors; otherwise it builds fresh globals and a context from the engine's
 * current settings and runs the main statements on the calling thread. A second thread only raises
 * an atomic interrupt flag, and it is joined before the run's state is torn down.
 */
#include "pascal/PascalEngine.h"

#include "pascal/Compiler.h"
#include "pascal/Prelude.h"
#include "pascal/StdUnits.h"
#include "util/DateTime.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Pascal {

QString TMessage::AsInfo() const
{
    QString kind;
    switch (Kind) {
    case TMessageKind::Hint: kind = QStringLiteral("Hint: "); break;
    case TMessageKind::Warning: kind = QStringLiteral("Warning: "); break;
    case TMessageKind::CompileError: kind = QStringLiteral("Syntax Error: "); break;
    case TMessageKind::RuntimeError: kind = QStringLiteral("Runtime Error: "); break;
    }
    if (Line <= 0)
        return kind + Text;
    QString where = QStringLiteral("line: %1, column: %2").arg(Line).arg(Column);
    if (!File.isEmpty())
        where += QStringLiteral(", file: %1").arg(File);
    return kind + Text + " [" + where + "]";
}

void TMessageList::Add(const TMessage& m)
{
    FItems.push_back(m);
    // Runtime errors leave the flag alone, so a program whose last run failed can be executed
    // again.
    if (m.Kind == TMessageKind::CompileError)
        FHasErrors = true;
}

QString TMessageList::AsInfo() const
{
    QStringList lines;
    for (const TMessage& m : FItems)
        lines.append(m.AsInfo());
    return lines.join('\n');
}

QString TMessageList::AsText() const
{
    QStringList lines;
    for (const TMessage& m : FItems)
        lines.append(m.Text);
    return lines.join('\n');
}

TPascalEngine::TPascalEngine() = default;
TPascalEngine::~TPascalEngine() = default;

// A unit replaces an earlier one whose name differs at most in letter case, and goes to the end of
// the list.
void TPascalEngine::AddUnit(std::shared_ptr<TPascalUnit> unit)
{
    RemoveUnit(unit->Name());
    FUnits.push_back(std::move(unit));
}

void TPascalEngine::RemoveUnit(const QString& name)
{
    std::erase_if(FUnits, [&](const auto& u) { return u->Name().compare(name, Qt::CaseInsensitive) == 0; });
}

namespace {

TMessage MakeMessage(TMessageKind kind, const QString& text, TPos pos, const QStringList& files)
{
    TMessage m;
    m.Kind = kind;
    m.Text = text;
    m.Line = pos.Line;
    m.Column = pos.Col;
    // Index 0 is the main text, whose messages carry no file name; an index outside the list is
    // treated the same way.
    if (pos.File > 0 && pos.File < files.size())
        m.File = files[pos.File];
    return m;
}

}  // namespace

std::unique_ptr<TPascalProgram> TPascalEngine::Compile(const QString& text, const QString& name)
{
    std::unique_ptr<TPascalProgram> program(new TPascalProgram());
    // The program keeps a plain pointer to the engine and reads output, limits and poll hook
    // through it at each run, so the engine must outlive its programs.
    program->FEngine = this;
    program->FData = std::make_unique<TProgramData>();
    program->FTable = std::make_unique<TSymbolTable>(name);
    TProgramData& data = *program->FData;
    data.Engine = this;
    try {
        std::vector<TToken> prelude;
        TLexer preludeLexer({}, {});
        preludeLexer.Tokenize(QString::fromLatin1(PreludeText), QString(), prelude);
        // Prelude tokens lose their positions, so an error reported at one shows no line instead
        // of pointing into the host's text.
        for (TToken& t : prelude)
            t.Pos = TPos{0, 0, 0};

        TLexer lexer(FInclude, FScriptPaths);
        std::vector<TToken> tokens;
        try {
            lexer.Tokenize(text, name, tokens);
        } catch (const TLexError& e) {
            // The file list must be stored before the rethrow, because the outer handler uses it
            // to turn the error's file index into a name.
            data.Files = lexer.Files();
            throw TCompileError{e.Message, e.Pos};
        }
        data.Files = lexer.Files();
        TCompiler compiler(data, this, std::move(tokens));
        // The order matters: the prelude is compiled on top of the system declarations, and the
        // exception class is looked up once the prelude has been compiled, before the program's
        // own text.
        compiler.DeclareSystem();
        compiler.CompilePrelude(std::move(prelude));
        data.ExceptionClass = data.ClassesByName.value("exception");
        data.MessageField = 0;
        compiler.ProgramTable = program->FTable.get();
        compiler.DeclareUnits(program->FTable.get());
        compiler.CompileProgram();
    } catch (const TCompileError& e) {
        program->FMessages.Add(MakeMessage(TMessageKind::CompileError, e.Message, e.Pos, data.Files));
    } catch (const Exception& e) {
        program->FMessages.Add(MakeMessage(TMessageKind::CompileError, e.Message(), {}, data.Files));
    } catch (const std::bad_alloc&) {
        program->FMessages.Add(MakeMessage(TMessageKind::CompileError, QStringLiteral("Out of memory"), {}, data.Files));
    }
    return program;
}

TPascalProgram::~TPascalProgram() = default;

bool TPascalProgram::Execute(const TVariantArray& params, int timeoutMs) { return ExecuteWith(params, timeoutMs, 0); }

bool TPascalProgram::ExecuteWith(const TVariantArray& params, int timeoutMs, int paramBase)
{
    // A script may change the format settings for its own run; the program's stay as they were.
    struct TKeepSettings {
        // The destructor restores the settings on every way out, the early refusal included.
        TFormatSettings Saved = FormatSettings();
        ~TKeepSettings() { FormatSettings() = Saved; }
    } keep;
    // Messages of an earlier run go; the compile messages stay.
    TMessageList kept;
    for (const TMessage& m : FMessages.Items())
        if (m.Kind != TMessageKind::RuntimeError)
            kept.Add(m);
    FMessages = kept;
    if (FMessages.HasErrors() || !FData->Main) {
        TMessage m;
        m.Kind = TMessageKind::RuntimeError;
        m.Text = QStringLiteral("Script compiled with errors. Can't execute!");
        FMessages.Add(m);
        return false;
    }
    TProgramData& data = *FData;
    TContext c;
    c.Program = &data;
    c.Output = FEngine->Output();
    c.Params = params;
    c.ParamBase = paramBase;
    c.MaxDepth = FEngine->MaxRecursionDepth();
    c.Engine = FEngine;
    TObjectRegistry registry;
    TObjectRegistry* outerRegistry = TObjectRegistry::Current();
    // The previous registry is remembered and put back at the end, so a run started inside another
    // leaves the outer one's registry in place.
    TObjectRegistry::Current() = &registry;
    // Sized once and not grown during the run, since the context holds a raw pointer to its first
    // element. The main statements use the globals as their frame.
    std::vector<TValue> globals(data.GlobalTypes.size());
    for (size_t i = 0; i < globals.size(); ++i)
        InitValue(globals[i], data.GlobalTypes[i]);
    c.Globals = globals.data();
    c.Frame = c.Globals;

    // The watcher ends the run at its time-out and, for a host that looks in on long runs, marks
    // a look-in as due every poll interval; the run itself does the look-in at its next check.
    c.Poll = FEngine->PollHook();
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog;
    if (timeoutMs >= 0 || c.Poll) {
        const auto started = std::chrono::steady_clock::now();
        // At least 1 ms, so a zero or negative interval cannot make the watcher spin.
        const auto interval = std::chrono::milliseconds(std::max(1, FEngine->PollIntervalMs()));
        watchdog = std::thread([&, started, interval] {
            std::unique_lock lock(mutex);
            while (!done) {
                auto wake = started + std::chrono::milliseconds(timeoutMs >= 0 ? timeoutMs : 0);
                const auto now = std::chrono::steady_clock::now();
                // Sleeps until the next look-in or the time-out, whichever comes first. With a
                // limit of 120 ms and an interval of 50 ms it wakes at about 50, 100 and 120 ms.
                if (c.Poll && (timeoutMs < 0 || now + interval < wake))
                    wake = now + interval;
                if (finished.wait_until(lock, wake, [&] { return done; }))
                    break;
                if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= started + std::chrono::milliseconds(timeoutMs)) {
                    c.Interrupt.store(TContext::TimedOut, std::memory_order_relaxed);
                    break;
                }
                int running = TContext::Running;
                // Only a running state becomes a due look-in; a look-in still pending or an end
                // already ordered is not overwritten.
                c.Interrupt.compare_exchange_strong(running, TContext::PollDue, std::memory_order_relaxed);
            }
        });
    }
    bool ok = false;
    auto fail = [&](const QString& text, TPos pos) {
        FMessages.Add(MakeMessage(TMessageKind::RuntimeError, text, pos, data.Files));
    };
    try {
        data.Main->Exec(c);
        ok = true;
    } catch (const TScriptRaise& r) {
        fail(ExceptionMessage(r.Object.Get()), r.Pos);
    } catch (const EScriptRuntime& e) {
        fail(e.Message(), e.Pos);
    } catch (const TScriptTerminated& t) {
        // A stopped run ends as an aborted one does.
        fail(t.Stopped ? QStringLiteral("Operation aborted") : QStringLiteral("Script execution timed out"), t.Pos);
    } catch (const EAbort& e) {
        fail(e.Message().isEmpty() ? QStringLiteral("Operation aborted") : e.Message(), {});
    } catch (const Exception& e) {
        fail(e.Message(), {});
    } catch (const std::bad_alloc&) {
        fail(QStringLiteral("Out of memory"), {});
    }
    if (watchdog.joinable()) {
        {
            std::lock_guard lock(mutex);
            // Set under the mutex so the watcher cannot miss it between testing done and going to
            // sleep. The join must follow while the context, mutex and condition are alive, as the
            // thread uses them by reference.
            done = true;
        }
        finished.notify_all();
        watchdog.join();
    }
    // Objects die with the globals; objects that refer to each other are released too.
    globals.clear();
    registry.ReleaseAll();
    // Restored last, so this run's registry is still the current one while its objects are being
    // released.
    TObjectRegistry::Current() = outerRegistry;
    return ok;
}

}  // namespace Pascal
