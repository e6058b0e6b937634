/*
 * Turns Pascal source text into one flat list of tokens, resolving comments, conditional
 * directives and includes along the way, so a consumer of the list sees no preprocessing. Tokenize
 * registers the main file, runs Scan over it, checks that no conditional block is left open and
 * closes the list with an end token. Scan calls itself for an include and appends to the same
 * list, so included tokens land where the directive stood. The file list, defines, open conditions
 * and name table are members, and so carry over from one file to the next during a scan. Failures
 * leave as a thrown TLexError with a position.
 */
#include "pascal/Lexer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace Pascal {

namespace {

// The keys are lower case, so a caller has to lower-case a word before looking it up, which is how
// keywords come to match in any case. The table is built on the first call and then shared. Each
// kind appears under one key, and TokenText relies on this to search it backwards.
const QHash<QString, TTok>& Keywords()
{
    static const QHash<QString, TTok> map = {{"and", TTok::And},
                                             {"array", TTok::Array},
                                             {"as", TTok::As},
                                             {"begin", TTok::Begin},
                                             {"case", TTok::Case},
                                             {"class", TTok::Class},
                                             {"const", TTok::Const},
                                             {"constructor", TTok::Constructor},
                                             {"destructor", TTok::Destructor},
                                             {"div", TTok::Div},
                                             {"do", TTok::Do},
                                             {"downto", TTok::Downto},
                                             {"else", TTok::Else},
                                             {"end", TTok::End},
                                             {"except", TTok::Except},
                                             {"finally", TTok::Finally},
                                             {"for", TTok::For},
                                             {"forward", TTok::Forward},
                                             {"function", TTok::Function},
                                             {"if", TTok::If},
                                             {"implementation", TTok::Implementation},
                                             {"in", TTok::In},
                                             {"inherited", TTok::Inherited},
                                             {"interface", TTok::Interface},
                                             {"is", TTok::Is},
                                             {"mod", TTok::Mod},
                                             {"nil", TTok::Nil},
                                             {"not", TTok::Not},
                                             {"object", TTok::Object},
                                             {"of", TTok::Of},
                                             {"on", TTok::On},
                                             {"or", TTok::Or},
                                             {"out", TTok::Out},
                                             {"procedure", TTok::Procedure},
                                             {"program", TTok::Program},
                                             {"property", TTok::Property},
                                             {"raise", TTok::Raise},
                                             {"record", TTok::Record},
                                             {"repeat", TTok::Repeat},
                                             {"set", TTok::Set},
                                             {"shl", TTok::Shl},
                                             {"shr", TTok::Shr},
                                             {"then", TTok::Then},
                                             {"to", TTok::To},
                                             {"try", TTok::Try},
                                             {"type", TTok::Type},
                                             {"unit", TTok::Unit},
                                             {"until", TTok::Until},
                                             {"uses", TTok::Uses},
                                             {"var", TTok::Var},
                                             {"while", TTok::While},
                                             {"with", TTok::With},
                                             {"xor", TTok::Xor}};
    return map;
}

// The main file is scanned at depth 0 and an include directive met at depth 16 throws, so a file
// that includes itself ends in an error instead of endless recursion.
constexpr int MaxIncludeDepth = 16;

}  // namespace

// Gives a readable form of a token kind: a description for kinds whose text varies, the symbol
// itself for operators.
QString TokenText(TTok kind)
{
    switch (kind) {
    case TTok::Eof: return QStringLiteral("end of file");
    case TTok::Ident: return QStringLiteral("identifier");
    case TTok::Int: return QStringLiteral("integer");
    case TTok::Float: return QStringLiteral("float");
    case TTok::String: return QStringLiteral("string");
    case TTok::Plus: return "+";
    case TTok::Minus: return "-";
    case TTok::Star: return "*";
    case TTok::Slash: return "/";
    case TTok::Eq: return "=";
    case TTok::Ne: return "<>";
    case TTok::Lt: return "<";
    case TTok::Le: return "<=";
    case TTok::Gt: return ">";
    case TTok::Ge: return ">=";
    case TTok::LParen: return "(";
    case TTok::RParen: return ")";
    case TTok::LBracket: return "[";
    case TTok::RBracket: return "]";
    case TTok::Comma: return ",";
    case TTok::Semicolon: return ";";
    case TTok::Colon: return ":";
    case TTok::Dot: return ".";
    case TTok::DotDot: return "..";
    case TTok::Assign: return ":=";
    case TTok::Caret: return "^";
    case TTok::At: return "@";
    case TTok::PlusAssign: return "+=";
    case TTok::MinusAssign: return "-=";
    case TTok::StarAssign: return "*=";
    case TTok::SlashAssign: return "/=";
    default: break;
    }
    // Keywords have no case above, so their spelling comes from a linear walk over the table by
    // value. A new operator kind needs its own case, otherwise it ends up as "?".
    for (auto it = Keywords().begin(); it != Keywords().end(); ++it)
        if (it.value() == kind)
            return it.key();
    return QStringLiteral("?");
}

void TLexer::Tokenize(const QString& text, const QString& name, std::vector<TToken>& out)
{
    // Positions store an index into FFiles rather than a name, so the name has to be appended
    // before Scan is given the index of the last entry.
    FFiles.append(name);
    // A guess of one token per three characters plus some slack, so 3000 characters reserve room
    // for 1016 more tokens. A wrong guess costs a reallocation or some memory, not correctness.
    out.reserve(out.size() + size_t(text.size() / 3) + 16);
    Scan(text, FFiles.size() - 1, out, 0);
    // Checked once the whole input is read, not per file, so a block opened in an include may be
    // closed by the file that included it. The error points at the innermost directive still open.
    if (!FConditions.empty())
        throw TLexError{QStringLiteral("{$ENDIF} expected"), FConditions.back().Pos};
    TToken eof;
    eof.Kind = TTok::Eof;
    eof.Pos = out.empty() ? TPos{1, 1, 0} : out.back().Pos;
    out.push_back(eof);
}

// Finds the text of an include: first the FInclude callback if one is set, then the name as
// written, then each directory of FPaths in order. The first file that can be opened wins, and pos
// serves error reports alone.
QString TLexer::LoadInclude(const QString& name, TPos pos)
{
    // An empty result from the callback counts as not found and the search goes on to disk. An
    // empty file on disk, by contrast, is accepted as it is.
    QString text = FInclude ? FInclude(name) : QString();
    if (!text.isEmpty())
        return text;
    QStringList candidates{name};
    for (const QString& p : FPaths)
        candidates.append(QDir(p).filePath(name));
    for (const QString& path : candidates) {
        QFileInfo info(path);
        if (!info.isFile())
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // Tested before reading, so an oversized file is never loaded. It ends the search with an
        // error rather than moving on to the next candidate.
        if (f.size() > 64 * 1024 * 1024)
            throw TLexError{QStringLiteral("Include file \"%1\" is too large").arg(name), pos};
        return QString::fromUtf8(f.readAll());
    }
    throw TLexError{QStringLiteral("Couldn't find file \"%1\" on input paths").arg(name), pos};
}

// Interns an identifier, so a repeated spelling costs one hash probe instead of a new string and a
// keyword lookup. FSlots is an open-addressing table of pointers into FNames; FNames must
// therefore keep its elements at fixed addresses as it grows. The caller passes the hash, which
// must be computed the same way for equal text.
const TLexer::TName& TLexer::Name(const QChar* s, int length, quint32 hash)
{
    if (FSlots.empty())
        FSlots.assign(1024, nullptr);
    // The slot count starts at 1024 and only doubles, so it stays a power of two and masking can
    // replace a modulo. At least half the slots are empty, which guarantees that the probe loop
    // meets a null and stops.
    size_t mask = FSlots.size() - 1;
    for (size_t k = hash & mask;; k = (k + 1) & mask) {
        TName* name = FSlots[k];
        if (!name)
            break;
        if (name->Hash == hash && name->Text.size() == length && std::equal(s, s + length, name->Text.constData()))
            return *name;
    }
    QString text(s, length);
    // The comparison above is case-sensitive, so "Begin" and "BEGIN" get separate entries, each
    // keeping its own spelling, while the lower-cased lookup gives both the same keyword kind.
    auto kw = Keywords().constFind(text.toLower());
    TName& name = FNames.emplace_back(TName{text, kw == Keywords().constEnd() ? TTok::Ident : kw.value(), hash});
    // Grows once the table would be more than half full: the 513th name gives 1026 > 1024 and
    // doubles it to 2048. The new name is already in FNames, so the rebuild places it too and the
    // insertion below must be skipped.
    if (FNames.size() * 2 > FSlots.size()) {
        std::vector<TName*> grown(FSlots.size() * 2, nullptr);
        for (TName& n : FNames) {
            size_t k = n.Hash & (grown.size() - 1);
            while (grown[k])
                k = (k + 1) & (grown.size() - 1);
            grown[k] = &n;
        }
        FSlots.swap(grown);
        return name;
    }
    size_t k = hash & mask;
    while (FSlots[k])
        k = (k + 1) & mask;
    FSlots[k] = &name;
    return name;
}

// Appends the tokens of one file to out. Each pass of the loop handles one line break, space,
// comment, directive or token and must move i past it. Line and column are local, so an included
// file counts from 1 and the includer's own count is untouched on return.
void TLexer::Scan(const QString& text, int file, std::vector<TToken>& out, int depth)
{
    const int n = text.size();
    const QChar* s = text.constData();
    int i = 0, line = 1, lineStart = 0;
    auto pos = [&](int at) { return TPos{line, at - lineStart + 1, file}; };
    auto at = [&](int k) -> QChar { return k < n ? s[k] : QChar(); };
    while (i < n) {
        QChar ch = s[i];
        // Line breaks are counted on '\n' alone; the '\r' of a Windows line end is dropped as a
        // space below.
        if (ch == '\n') {
            ++i;
            ++line;
            lineStart = i;
            continue;
        }
        if (ch.isSpace()) {
            ++i;
            continue;
        }
        // Taken by value before anything is consumed, so errors and tokens refer to their first
        // character even when a comment moves line and lineStart on.
        TPos start = pos(i);
        // comments and directives
        if (ch == '/' && at(i + 1) == '/') {
            // Stops in front of the line break and leaves it to the top of the loop, which does
            // the line counting.
            while (i < n && s[i] != '\n')
                ++i;
            continue;
        }
        if (ch == '{' || (ch == '(' && at(i + 1) == '*')) {
            bool brace = ch == '{';
            int bodyStart = i + (brace ? 1 : 2);
            int k = bodyStart;
            // Comments don't nest: the first matching closer ends them, and each style ignores the
            // closer of the other. Line breaks inside have to be counted here because the main
            // loop never sees them.
            while (k < n && !(brace ? s[k] == '}' : (s[k] == '*' && at(k + 1) == ')'))) {
                if (s[k] == '\n') {
                    ++line;
                    lineStart = k + 1;
                }
                ++k;
            }
            if (k >= n)
                throw TLexError{QStringLiteral("Unterminated comment"), start};
            QString body = text.mid(bodyStart, k - bodyStart);
            i = k + (brace ? 1 : 2);
            // A directive is recognised in braces only, with the '$' directly after the opening
            // one; "(*$...*)" is an ordinary comment.
            if (brace && body.startsWith('$')) {
                QString d = body.mid(1).trimmed();
                int sp = 0;
                while (sp < d.size() && (d[sp].isLetterOrNumber() || d[sp] == '_'))
                    ++sp;
                QString sw = d.left(sp).toUpper();
                QString arg = d.mid(sp).trimmed();
                // Symbols are compared in upper case, so names put into FDefines from elsewhere
                // must be upper case as well. Text after the first space is ignored: "debug build"
                // gives DEBUG.
                QString symbol = arg.section(' ', 0, 0).toUpper();
                if (sw == "IFDEF" || sw == "IFNDEF") {
                    // A branch left out is still tokenized; its tokens are cut off again at the
                    // next ELSE or ENDIF by resizing out to Mark. Such text must therefore still
                    // be lexically valid, or Scan throws. A block inside a skipped one is pushed
                    // too, so that its ENDIF pairs up correctly.
                    bool outer = !Skipping();
                    bool on = outer && (FDefines.contains(symbol) == (sw == "IFDEF"));
                    FConditions.push_back({on, outer, false, out.size(), start});
                } else if (sw == "ELSE") {
                    if (FConditions.empty() || FConditions.back().ElseSeen)
                        throw TLexError{QStringLiteral("{$ELSE} without {$IFDEF}"), start};
                    TCondition& c = FConditions.back();
                    // With 5 tokens in the list and the symbol undefined, a first branch of 3
                    // tokens brings it to 8; here it is cut back to 5 and the second branch turns
                    // on. If the first branch was active its tokens stay, and the new Mark makes
                    // ENDIF drop the second branch instead.
                    if (!c.Active)
                        out.resize(std::min(out.size(), c.Mark));
                    // OuterActive keeps both branches off when the surrounding block is itself
                    // skipped.
                    c.Active = c.OuterActive && !c.Active;
                    c.ElseSeen = true;
                    c.Mark = out.size();
                } else if (sw == "ENDIF" || sw == "IFEND") {
                    if (FConditions.empty())
                        throw TLexError{QStringLiteral("{$ENDIF} without {$IFDEF}"), start};
                    if (!FConditions.back().Active)
                        out.resize(std::min(out.size(), FConditions.back().Mark));
                    FConditions.pop_back();
                } else if (Skipping()) {
                    // other directives of a branch left out do nothing
                } else if (sw == "DEFINE") {
                    if (symbol.isEmpty())
                        throw TLexError{QStringLiteral("Symbol name expected"), start};
                    FDefines.insert(symbol);
                } else if (sw == "UNDEF") {
                    FDefines.remove(symbol);
                } else if (sw == "I" || sw == "INCLUDE") {
                    if (arg.size() >= 2 && (arg.front() == '\'' || arg.front() == '"') && arg.back() == arg.front())
                        arg = arg.mid(1, arg.size() - 2);
                    if (arg.isEmpty())
                        throw TLexError{QStringLiteral("Include file name expected"), start};
                    if (depth >= MaxIncludeDepth)
                        throw TLexError{QStringLiteral("Too many nested includes"), start};
                    QString inc = LoadInclude(arg, start);
                    // The name is stored as written in the directive, not as the path found. Each
                    // inclusion adds an entry, so a file included twice has two indexes.
                    FFiles.append(arg);
                    Scan(inc, FFiles.size() - 1, out, depth + 1);
                } else {
                    throw TLexError{QStringLiteral("Unknown compiler switch \"%1\"").arg(d.left(sp)), start};
                }
            }
            continue;
        }
        TToken t;
        t.Pos = start;
        if (ch.isLetter() || ch == '_') {
            int b = i;
            quint32 hash = 2166136261u;
            // The hash is built while the end of the word is being found, so Name needn't walk the
            // characters again.
            while (i < n && (s[i].isLetterOrNumber() || s[i] == '_')) {
                hash = (hash ^ s[i].unicode()) * 16777619u;
                ++i;
            }
            const TName& known = Name(s + b, i - b, hash);
            t.Text = known.Text;
            t.Kind = known.Kind;
            out.push_back(std::move(t));
            continue;
        }
        if (ch.isDigit() || (ch == '$' && at(i + 1).isLetterOrNumber())) {
            int b = i;
            if (ch == '$') {
                ++i;
                quint64 v = 0;
                int digits = 0;
                while (i < n && isxdigit(s[i].toLatin1())) {
                    v = v * 16 + QString(s[i]).toUInt(nullptr, 16);
                    ++i;
                    ++digits;
                }
                // Sixteen digits fill the 64 bits exactly; a longer number has already wrapped in
                // v and is rejected here. The bits are then taken as signed, so $FFFFFFFFFFFFFFFF
                // becomes -1.
                if (digits == 0 || digits > 16)
                    throw TLexError{QStringLiteral("Invalid hexadecimal number"), start};
                t.Kind = TTok::Int;
                t.Int = qint64(v);
                out.push_back(std::move(t));
                continue;
            }
            while (i < n && s[i].isDigit())
                ++i;
            bool isFloat = false;
            // The digit after the dot is required so that the range "1..5" reads as 1, "..", 5 and
            // not as a broken float.
            if (at(i) == '.' && at(i + 1).isDigit()) {
                isFloat = true;
                ++i;
                while (i < n && s[i].isDigit())
                    ++i;
            }
            // An exponent counts only if a digit follows, directly or after a sign; otherwise "1e"
            // is the integer 1 followed by the identifier e. The step of 2 below passes the 'e'
            // and the sign or first digit.
            if ((at(i) == 'e' || at(i) == 'E')
                && (at(i + 1).isDigit() || ((at(i + 1) == '-' || at(i + 1) == '+') && at(i + 2).isDigit()))) {
                isFloat = true;
                i += 2;
                while (i < n && s[i].isDigit())
                    ++i;
            }
            QString num = text.mid(b, i - b);
            if (isFloat) {
                t.Kind = TTok::Float;
                t.Float = num.toDouble();
            } else {
                bool ok = false;
                t.Int = num.toLongLong(&ok);
                // A whole number too large for 64 signed bits, such as 9223372036854775808,
                // becomes a float instead of an error.
                if (!ok) {
                    t.Kind = TTok::Float;
                    t.Float = num.toDouble();
                } else
                    t.Kind = TTok::Int;
            }
            out.push_back(std::move(t));
            continue;
        }
        if (ch == '\'' || ch == '#' || ch == '"') {
            // 'abc''d'#13#10'more' is one string
            QString value;
            while (i < n && (s[i] == '\'' || s[i] == '#' || s[i] == '"')) {
                if (s[i] == '#') {
                    ++i;
                    qint64 code = 0;
                    int digits = 0;
                    if (at(i) == '$') {
                        ++i;
                        // The limit of 8 digits, here and in the decimal case, keeps code far from
                        // overflowing before the range check. "#65" and "#$41" both give "A".
                        while (i < n && isxdigit(s[i].toLatin1()) && digits < 8) {
                            code = code * 16 + QString(s[i]).toInt(nullptr, 16);
                            ++i;
                            ++digits;
                        }
                    } else {
                        while (i < n && s[i].isDigit() && digits < 8) {
                            code = code * 10 + s[i].digitValue();
                            ++i;
                            ++digits;
                        }
                    }
                    // Each code becomes a single UTF-16 unit, hence the limit of 0xFFFF.
                    if (digits == 0 || code > 0xFFFF)
                        throw TLexError{QStringLiteral("Invalid character code"), pos(i)};
                    value.append(QChar(char16_t(code)));
                } else {
                    QChar q = s[i];
                    ++i;
                    for (;;) {
                        // A string can't cross a line break, which also means that line needs no
                        // update in this loop.
                        if (i >= n || s[i] == '\n')
                            throw TLexError{QStringLiteral("Unterminated string"), start};
                        if (s[i] == q) {
                            // A doubled quote stands for one quote character. This applies to the
                            // quote that opened the part, so the other kind can appear inside
                            // undoubled.
                            if (at(i + 1) == q) {
                                value.append(q);
                                i += 2;
                                continue;
                            }
                            ++i;
                            break;
                        }
                        value.append(s[i]);
                        ++i;
                    }
                }
            }
            t.Kind = TTok::String;
            t.Text = value;
            out.push_back(std::move(t));
            continue;
        }
        // Takes the two-character operator k2 if next follows, otherwise the single character k1,
        // and moves i accordingly. It writes to the current t, which is pushed after the switch.
        auto two = [&](QChar next, TTok k2, TTok k1) {
            if (at(i + 1) == next) {
                t.Kind = k2;
                i += 2;
            } else {
                t.Kind = k1;
                ++i;
            }
        };
        // "//" and "(*" were consumed as comments above, so '/' and '(' are plain operators here.
        // A stray '}' or a '$' without a letter or digit after it ends in the default case.
        switch (ch.unicode()) {
        case '+': two('=', TTok::PlusAssign, TTok::Plus); break;
        case '-': two('=', TTok::MinusAssign, TTok::Minus); break;
        case '*': two('=', TTok::StarAssign, TTok::Star); break;
        case '/': two('=', TTok::SlashAssign, TTok::Slash); break;
        case '=':
            t.Kind = TTok::Eq;
            ++i;
            break;
        case '<':
            // "<>" has to be tested first, since the helper can check for just one following
            // character.
            if (at(i + 1) == '>') {
                t.Kind = TTok::Ne;
                i += 2;
            } else
                two('=', TTok::Le, TTok::Lt);
            break;
        case '>': two('=', TTok::Ge, TTok::Gt); break;
        case '(':
            t.Kind = TTok::LParen;
            ++i;
            break;
        case ')':
            t.Kind = TTok::RParen;
            ++i;
            break;
        case '[':
            t.Kind = TTok::LBracket;
            ++i;
            break;
        case ']':
            t.Kind = TTok::RBracket;
            ++i;
            break;
        case ',':
            t.Kind = TTok::Comma;
            ++i;
            break;
        case ';':
            t.Kind = TTok::Semicolon;
            ++i;
            break;
        case ':': two('=', TTok::Assign, TTok::Colon); break;
        case '.': two('.', TTok::DotDot, TTok::Dot); break;
        case '^':
            t.Kind = TTok::Caret;
            ++i;
            break;
        case '@':
            t.Kind = TTok::At;
            ++i;
            break;
        default: throw TLexError{QStringLiteral("Unexpected character \"%1\"").arg(ch), start};
        }
        out.push_back(std::move(t));
    }
}

}  // namespace Pascal
