// gmd-demo: builds the demo database from its SQL text.
//
//   gmd-demo build OUTPUT FILE.sql...   create OUTPUT: the metadata tables of the program, then
//                                       the statements of each file in order, in one transaction
//   gmd-demo schema                     print the metadata tables as SQL
//
// The database is written beside OUTPUT under a temporary name and moved into place only when
// every statement succeeded, so a failed build never leaves a half-filled database behind.
// A failing statement is reported with its file and line.

#include "meta/MetaSchemaDdl.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

class TBuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TDatabase {
    sqlite3* Handle = nullptr;
    ~TDatabase() { sqlite3_close(Handle); }
};

std::string Utf8(const QString& text) { return text.toStdString(); }

void Exec(sqlite3* db, const char* sql, const std::string& where)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw TBuildError(where + ": " + message);
    }
}

int LineAt(const QByteArray& text, qsizetype offset)
{
    int line = 1;
    for (qsizetype i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n')
            ++line;
    }
    return line;
}

// Moves past blanks and comments, so that a statement's position is its first word.
const char* SkipBlanks(const char* p)
{
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            p = end ? end + 2 : p + std::strlen(p);
        } else {
            return p;
        }
    }
}

// Runs every statement of a script one by one so that an error can name its line.
void RunScript(sqlite3* db, const QByteArray& script, const std::string& name)
{
    const char* begin = script.constData();
    const char* tail = begin;
    for (;;) {
        const char* start = SkipBlanks(tail);
        if (!*start)
            break;
        const auto where = [&] { return name + ":" + std::to_string(LineAt(script, start - begin)) + ": "; };
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, start, -1, &stmt, &tail) != SQLITE_OK)
            throw TBuildError(where() + sqlite3_errmsg(db));
        if (!stmt)
            continue;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            const std::string message = sqlite3_errmsg(db);
            sqlite3_finalize(stmt);
            throw TBuildError(where() + message);
        }
        sqlite3_finalize(stmt);
    }
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TBuildError(Utf8(path) + ": " + Utf8(file.errorString()));
    return file.readAll();
}

void Build(const QString& output, const QStringList& scripts)
{
    const QString temporary = output + QStringLiteral(".part");
    QFile::remove(temporary);
    try {
        TDatabase db;
        if (sqlite3_open_v2(temporary.toUtf8().constData(), &db.Handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK)
            throw TBuildError(Utf8(temporary) + ": " + (db.Handle ? sqlite3_errmsg(db.Handle) : "cannot open"));
        // Nothing of a failed build is kept, so the journal buys nothing here.
        Exec(db.Handle, "pragma journal_mode=off; pragma synchronous=off; begin", Utf8(temporary));
        RunScript(db.Handle, Meta::MetaSchemaDdl().toUtf8(), "metadata schema");
        for (const QString& script : scripts)
            RunScript(db.Handle, ReadFile(script), Utf8(script));
        Exec(db.Handle, "commit", Utf8(temporary));
        Exec(db.Handle, "vacuum", Utf8(temporary));
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    QFile::remove(output);
    if (!QFile::rename(temporary, output)) {
        QFile::remove(temporary);
        throw TBuildError(Utf8(output) + ": cannot move the built database into place");
    }
}

int Usage()
{
    std::fputs("usage: gmd-demo build OUTPUT FILE.sql...\n"
               "       gmd-demo schema\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.isEmpty())
        return Usage();
    try {
        if (args[0] == QLatin1StringView("schema") && args.size() == 1) {
            std::fputs(Meta::MetaSchemaDdl().toUtf8().constData(), stdout);
            return 0;
        }
        if (args[0] == QLatin1StringView("build") && args.size() >= 2) {
            Build(args[1], args.mid(2));
            return 0;
        }
    } catch (const TBuildError& e) {
        std::fprintf(stderr, "gmd-demo: %s\n", e.what());
        return 1;
    }
    return Usage();
}
