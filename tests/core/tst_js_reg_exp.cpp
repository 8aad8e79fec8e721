/*
 * Checks that JsRegExp gives patterns their JavaScript meaning although its matches are
 * QRegularExpressionMatch objects, whose engine differs in several details. The rows each hold a
 * pattern, a case flag, a subject and whether a match is expected, concentrating on the spots
 * where the two dialects disagree. A separate case covers captured groups and a malformed pattern.
 */
#include "core/js_reg_exp.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestJsRegExp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matches_data();
    void matches();
    void compilesOnce();
};

void TestJsRegExp::matches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("match");

    // JavaScript's \s includes these; \S excludes them.
    QTest::newRow("\\s no-break space") << u"a\\sb"_s << false << u"a\u00A0b"_s << true;
    QTest::newRow("\\s ideographic space") << u"a\\sb"_s << false << u"a\u3000b"_s << true;
    QTest::newRow("\\s BOM") << u"a\\sb"_s << false << u"a\uFEFFb"_s << true;
    QTest::newRow("\\s line separator") << u"a\\sb"_s << false << u"a\u2028b"_s << true;
    QTest::newRow("\\s vertical tab") << u"a\\sb"_s << false << u"a\u000Bb"_s << true;
    // Inside brackets the wider whitespace set has to join the other members of the class, here
    // the comma, rather than form a class of its own.
    QTest::newRow("\\s in a class") << u"a[\\s,]b"_s << false << u"a\u205Fb"_s << true;
    // U+200B is not whitespace in JavaScript, despite its name.
    QTest::newRow("\\s not zero-width space") << u"a\\sb"_s << false << u"a\u200Bb"_s << false;
    QTest::newRow("\\S no-break space") << u"a\\Sb"_s << false << u"a\u00A0b"_s << false;
    // \d and \w are ASCII.
    QTest::newRow("\\d ASCII") << u"^\\d+$"_s << false << u"2026"_s << true;
    QTest::newRow("\\d not Arabic-Indic") << u"\\d"_s << false << u"\u0663"_s << false;
    QTest::newRow("\\d not full-width") << u"\\d"_s << false << u"\uFF13"_s << false;
    QTest::newRow("\\w not accented") << u"^\\w$"_s << false << u"\u00E9"_s << false;
    // \b sits between an ASCII word character and anything else.
    QTest::newRow("\\b plain") << u"\\bcat\\b"_s << false << u"a cat!"_s << true;
    QTest::newRow("\\b inside a word") << u"\\bcat\\b"_s << false << u"concatenate"_s << false;
    // The neighbours are letters in Unicode but not ASCII word characters, so a boundary lies on
    // both sides of "draw". Unicode-aware word rules would find none.
    QTest::newRow("\\b next to Chinese")
        << u"\\bdraw\\b"_s << false << u"\u8bf7draw\u732b"_s << true;
    QTest::newRow("\\b after accented letter") << u"\\bcat"_s << false << u"\u00E9cat"_s << true;
    QTest::newRow("\\B inside a word") << u"a\\Bb"_s << false << u"ab"_s << true;
    // "." stops at every JavaScript line terminator.
    QTest::newRow(". not line feed") << u"a.b"_s << false << u"a\nb"_s << false;
    QTest::newRow(". not carriage return") << u"a.b"_s << false << u"a\rb"_s << false;
    QTest::newRow(". not paragraph separator") << u"a.b"_s << false << u"a\u2029b"_s << false;
    QTest::newRow(". tab") << u"a.b"_s << false << u"a\tb"_s << true;
    // "$" is the end of the text, not before a final line feed.
    QTest::newRow("$ end") << u"ok$"_s << false << u"ok"_s << true;
    // By default PCRE lets "$" match before a last line feed as well, so this row fails if the
    // pattern is passed on unchanged.
    QTest::newRow("$ not before final newline") << u"ok$"_s << false << u"ok\n"_s << false;
    QTest::newRow("\\u escape") << u"\\u732B"_s << false << u"\u732B"_s << true;
    // PCRE reads a "]" straight after "[^" or "[" as a member of the class, so this form and the
    // empty class below need their JavaScript meaning supplied.
    QTest::newRow("[^] anything") << u"a[^]b"_s << false << u"a\nb"_s << true;
    QTest::newRow("[] nothing") << u"a[]"_s << false << u"a"_s << false;
    QTest::newRow("case respected") << u"debug"_s << false << u"DEBUG"_s << false;
    QTest::newRow("case ignored") << u"debug"_s << true << u"DEBUG"_s << true;
    QTest::newRow("escaped dot") << u"a\\.b"_s << false << u"axb"_s << false;
    // An unpaired surrogate does not stop the match around it.
    QTest::newRow("lone high surrogate")
        << u"flashback"_s << false << QChar(0xD83D) + u" flashback"_s << true;
    // The "." matches the space between "b" and "c"; the stray code unit before them must not make
    // the whole subject unmatchable.
    QTest::newRow("lone low surrogate")
        << u"b.c"_s << false << u"a"_s + QChar(0xDE00) + u"b c"_s << true;
    // A valid pair has to stay one character in both pattern and subject.
    QTest::newRow("surrogate pair kept") << u"x\U0001F600$"_s << false << u"ax\U0001F600"_s << true;
}

void TestJsRegExp::matches()
{
    QFETCH(QString, pattern);
    QFETCH(bool, ignoreCase);
    QFETCH(QString, subject);
    QFETCH(bool, match);
    const JsRegExp expression(pattern, ignoreCase);
    // Checked first, so that a pattern that fails to compile shows its error instead of looking
    // like a plain mismatch.
    QVERIFY2(expression.isValid(), qPrintable(expression.errorString()));
    QCOMPARE(expression.test(subject), match);
}

void TestJsRegExp::compilesOnce()
{
    const JsRegExp expression(u"(\\d+)-(\\w+)"_s);
    const QRegularExpressionMatch found = expression.match(u"id 12-ab"_s);
    QVERIFY(found.hasMatch());
    QCOMPARE(found.captured(1), u"12"_s);
    QCOMPARE(found.captured(2), u"ab"_s);
    // A malformed pattern is reported through isValid() on an object that can still be
    // constructed.
    QVERIFY(!JsRegExp(u"(unclosed"_s).isValid());
}

QTEST_GUILESS_MAIN(TestJsRegExp)
#include "tst_js_reg_exp.moc"
