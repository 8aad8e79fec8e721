#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

// A regular expression written in JavaScript's syntax (no flags but the case flag, not in
// Unicode mode), run on QRegularExpression. Qt always matches with Unicode properties, so the
// pattern is rewritten first: \d, \w and \b keep JavaScript's ASCII meaning, \s matches
// JavaScript's Unicode white space, "." stops at every JavaScript line terminator, "$" is
// the end of the text only, and \uXXXX is a code unit. Compiled once, when constructed.
//
// The shorthands negated inside a character class ([\S], [\D], [\W]) keep Qt's meaning.
//
// PCRE2 refuses a subject holding an unpaired surrogate and finds nothing in it, where
// JavaScript matches around it: such a subject is matched as a copy with U+FFFD in place of
// each unpaired surrogate (one unit each, so positions hold). Cut groups from the original
// subject by capturedStart and capturedLength.
class JsRegExp
{
public:
    explicit JsRegExp(QStringView pattern, bool ignoreCase = false);

    bool isValid() const { return m_expression.isValid(); }
    QString errorString() const { return m_expression.errorString(); }

    // A match anywhere in subject (RegExp.prototype.test without the global flag).
    bool test(const QString &subject) const;
    QRegularExpressionMatch match(const QString &subject, qsizetype offset = 0) const;
    // subject with every match removed (String.prototype.replace with the global flag and "").
    QString removeAll(const QString &subject) const;
    const QRegularExpression &expression() const { return m_expression; }

    // The pattern as QRegularExpression reads it.
    static QString translated(QStringView pattern);
    // subject with each unpaired surrogate replaced by U+FFFD; subject itself when it has none.
    static QString matchable(const QString &subject);

private:
    QRegularExpression m_expression;
};
