#pragma once
// Reading statement text the way the engine will: named parameters, the Jet form "select top N",
// and the few key words that decide whether a result can be written back.

#include <QString>
#include <QStringList>

namespace SqlText {
// Names of the ":name" parameters in order of first appearance, outside literals and comments.
QStringList ParameterNames(const QString& sql);

// "select [distinct] top N rest" becomes "select [distinct] rest limit N"; other text is returned unchanged.
QString RewriteJetDialect(const QString& sql);

// True when the text has, outside literals and comments, one of the words (compared ignoring case).
bool HasKeyword(const QString& sql, const QStringList& lowerCaseWords);
// The same, outside parentheses only: the words of the statement itself, not of its sub-selects.
bool HasTopLevelKeyword(const QString& sql, const QStringList& lowerCaseWords);

// The text with "column," inserted right after the leading "select" (and "all"); empty when the
// text does not start that way or starts "select distinct".
QString InsertLeadingColumn(const QString& sql, const QString& column);
// Where the first statement of the text ends: the index of its ";" outside literals and
// comments, or the length of the text.
qsizetype FirstStatementEnd(const QString& sql);
// True when the text holds only blanks, comments and ";".
bool IsBlank(const QString& sql);
}  // namespace SqlText
