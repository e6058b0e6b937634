#pragma once
// Tokens of the script language. The lexer reads the whole text up front, expanding include
// directives in place, so the parser can look ahead freely.

#include "pascal/Runtime.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <QSet>
#include <vector>

namespace Pascal {

enum class TTok : quint8 {
    Eof,
    Ident,
    Int,
    Float,
    String,
    // symbols
    Plus,
    Minus,
    Star,
    Slash,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Comma,
    Semicolon,
    Colon,
    Dot,
    DotDot,
    Assign,
    Caret,
    At,
    PlusAssign,
    MinusAssign,
    StarAssign,
    SlashAssign,
    // keywords
    And,
    Array,
    As,
    Begin,
    Case,
    Class,
    Const,
    Constructor,
    Destructor,
    Div,
    Do,
    Downto,
    Else,
    End,
    Except,
    Finally,
    For,
    Forward,
    Function,
    If,
    Implementation,
    In,
    Inherited,
    Interface,
    Is,
    Mod,
    Nil,
    Not,
    Object,
    Of,
    On,
    Or,
    Out,
    Procedure,
    Program,
    Property,
    Raise,
    Record,
    Repeat,
    Set,
    Shl,
    Shr,
    Then,
    To,
    Try,
    Type,
    Unit,
    Until,
    Uses,
    Var,
    While,
    With,
    Xor
};

struct TToken {
    TTok Kind = TTok::Eof;
    TPos Pos;
    QString Text;  // identifiers as written, string contents
    qint64 Int = 0;
    double Float = 0;
};

QString TokenText(TTok kind);

struct TLexError {
    QString Message;
    TPos Pos;
};

class TLexer {
public:
    // Answers the text of an include name; a null or empty answer makes the lexer read a file.
    using TIncludeFn = std::function<QString(const QString& name)>;

    TLexer(TIncludeFn include, QStringList scriptPaths) : FInclude(std::move(include)), FPaths(std::move(scriptPaths)) {}
    // Appends the tokens of text; throws TLexError. Source names get indexes in Files().
    void Tokenize(const QString& text, const QString& name, std::vector<TToken>& out);
    const QStringList& Files() const { return FFiles; }

private:
    void Scan(const QString& text, int file, std::vector<TToken>& out, int depth);
    QString LoadInclude(const QString& name, TPos pos);
    TIncludeFn FInclude;
    QStringList FPaths;
    QStringList FFiles;
    // conditional compilation: {$DEFINE}, {$UNDEF}, {$IFDEF}/{$IFNDEF}, {$ELSE}, {$ENDIF}
    QSet<QString> FDefines;
    struct TCondition {
        bool Active;       // this branch's tokens are kept
        bool OuterActive;  // the enclosing branch's
        bool ElseSeen = false;
        size_t Mark = 0;  // tokens from here on are dropped when the branch is inactive
        TPos Pos;
    };
    std::vector<TCondition> FConditions;
    bool Skipping() const { return !FConditions.empty() && !FConditions.back().Active; }
    // Each identifier spelling once: its tokens share the text, and the keyword test runs once.
    // An open-addressing table on a hash taken while the identifier is scanned.
    struct TName {
        QString Text;
        TTok Kind;
        quint32 Hash;
    };
    const TName& Name(const QChar* s, int length, quint32 hash);
    std::deque<TName> FNames;
    std::vector<TName*> FSlots;  // a power of two long, at most half full
};

}  // namespace Pascal
