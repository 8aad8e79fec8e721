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
class JsRegExp
{
public:
    explicit JsRegExp(QStringView pattern, bool ignoreCase = false);

    bool isValid() const { return m_expression.isValid(); }
    QString errorString() const { return m_expression.errorString(); }

    // A match anywhere in subject (RegExp.prototype.test without the global flag).
    bool test(const QString &subject) const;
    QRegularExpressionMatch match(const QString &subject, qsizetype offset = 0) const;
    const QRegularExpression &expression() const { return m_expression; }

    // The pattern as QRegularExpression reads it.
    static QString translated(QStringView pattern);

private:
    QRegularExpression m_expression;
};
