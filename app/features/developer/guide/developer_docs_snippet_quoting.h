#pragma once

#include <QString>

// How server values (model names, key prefixes) go into the guide's examples so that a copied
// example does exactly what it shows. Ordinary names (letters, digits, ".", "-", "_", ":",
// "/") come out unchanged.
namespace DeveloperDocsSnippetQuoting {

// A character that would end a line or upset a parser: C0 and C1 controls, DEL, and the two
// separators JavaScript counts as line ends.
bool isControl(QChar c);
// The inside of a JSON string.
QString jsonString(const QString &text);
// The inside of a double-quoted Python or JavaScript literal: "\" and the quote escaped,
// controls as escapes.
QString scriptString(const QString &text);
// The inside of a double-quoted shell word: "\", the quote, "$" and the backtick escaped,
// controls as blanks (the shell has no escape for them there).
QString shellDoubleQuoted(const QString &text);
// The inside of a single-quoted shell word: each apostrophe closes, escapes and reopens.
QString shellSingleQuoted(const QString &text);
// A comment or settings line: controls as blanks, so the line stays one line.
QString oneLine(const QString &text);

} // namespace DeveloperDocsSnippetQuoting
