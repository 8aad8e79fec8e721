/*
 * Checks how CountedTextField enforces its limit and shows the count, both in UTF-16 units and in
 * graphemes. Text arrives in the inner editor by setText, typing, pasting or a cursor on a shared
 * document, and the results are read back from the field or document and from the counter label.
 * The last test looks at the height: the largest allowed number of lines must fit without a scroll
 * bar.
 */
#include "platform/controls/counted_text_field.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

// The counted field in its two ways of counting.
class TstCountedTextField : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void limitsAndCounts_data();
    void limitsAndCounts();
    void documentCutsWhereTextCameIn_data();
    void documentCutsWhereTextCameIn();
    void typingOverASelectionReplacesIt_data();
    void typingOverASelectionReplacesIt();
    void mostLinesShowWithoutScrolling_data();
    void mostLinesShowWithoutScrolling();
};

void TstCountedTextField::limitsAndCounts_data()
{
    QTest::addColumn<bool>("utf16");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("counter");

    // One character of four UTF-8 bytes, which a QString stores as a surrogate pair. After 119
    // letters it would make 121 units, so it is dropped whole and the counter reads 119/120. After
    // 118 letters it makes exactly 120. Counted as one grapheme, it still fits after 119 letters.
    const QString face = QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString a119 = QString(119, u'a');
    QTest::newRow("units: a pair past the limit is left out whole")
        << true << a119 + face << a119 << u"119/120"_s;
    QTest::newRow("units: a pair that fits counts two")
        << true << QString(118, u'a') + face << QString(118, u'a') + face << u"120/120"_s;
    QTest::newRow("graphemes: the pair counts one")
        << false << a119 + face << a119 + face << u"120/120"_s;
}

void TstCountedTextField::limitsAndCounts()
{
    QFETCH(bool, utf16);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, counter);
    CountedTextField field(utf16 ? CountedTextField::Counting::utf16Units
                                 : CountedTextField::Counting::graphemes,
                           120,
                           1,
                           1);
    // With both line arguments at 1 the editor is a QLineEdit; the tests that allow more lines get
    // a QPlainTextEdit.
    auto *line = qobject_cast<QLineEdit *>(field.editor());
    QVERIFY(line);
    // The text goes into the inner editor, not through the field's own setText, so the limit has
    // to react to changes in the editor.
    line->setText(typed);
    QCOMPARE(field.text(), kept);
    QCOMPARE(field.findChild<QLabel *>(u"counted-text-field-counter"_s)->text(), counter);
}

// Each row starts from the eight units "abcdefgh". With limit 9 there is room for one more: "x"
// typed at 2 goes in and "y" is refused, giving "abxcdefgh" with the end untouched. With limit 10,
// pasting "12345" keeps "12". Pasting "1" and a pair needs three units where two are free, so the
// pair is dropped and "1" stays.
void TstCountedTextField::documentCutsWhereTextCameIn_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    const QString face = u"😀"_s;
    QTest::newRow("typing at the limit adds nothing")
        << 8 << 4 << u"x"_s << QString() << u"abcdefgh"_s;
    QTest::newRow("typed in the middle, the end stays")
        << 9 << 2 << u"xy"_s << QString() << u"abxcdefgh"_s;
    QTest::newRow("a paste keeps what fits")
        << 10 << 8 << QString() << u"12345"_s << u"abcdefgh12"_s;
    QTest::newRow("never half a pair") << 10 << 8 << QString() << u"1"_s + face << u"abcdefgh1"_s;
    QTest::newRow("a pair that fits") << 10 << 8 << QString() << face << u"abcdefgh"_s + face;
}

void TstCountedTextField::documentCutsWhereTextCameIn()
{
    QFETCH(int, limit);
    QFETCH(int, at);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    QTextDocument document;
    // QPlainTextEdit accepts a document only if its layout is a QPlainTextDocumentLayout, so this
    // must come before setDocument.
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    document.setPlainText(u"abcdefgh"_s);
    // The document is declared before the field, so it is destroyed after the field that edits it.
    CountedTextField field(CountedTextField::Counting::utf16Units, limit, 3, 6);
    field.setDocument(&document);
    auto *edit = qobject_cast<QPlainTextEdit *>(field.editor());
    QVERIFY(edit);
    // The editor must work on this very document, since the checks below read the results from it.
    QCOMPARE(edit->document(), &document);
    QTextCursor cursor(&document);
    cursor.setPosition(at);
    edit->setTextCursor(cursor);
    if (!typed.isEmpty())
        QTest::keyClicks(edit, typed);
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        edit->paste();
    }
    QCOMPARE(document.toPlainText(), kept);
    QCOMPARE(field.findChild<QLabel *>(u"counted-text-field-counter"_s)->text(),
             u"%1/%2"_s.arg(kept.size()).arg(limit));
    // What did not fit left nothing to undo.
    while (document.isUndoAvailable())
        document.undo();
    // setPlainText reset the undo history, so undoing everything leads back to the starting text
    // and no further.
    QCOMPARE(document.toPlainText(), u"abcdefgh"_s);

    // Text put in by the program is cut where it came in.
    document.setPlainText(u"abcdefgh"_s);
    // A new cursor stands at position 0 and the inserted text is four times the limit. With limit
    // 10, "wx" stays in front of "abcdefgh"; with limit 8 there is no room and nothing of it
    // stays.
    QTextCursor(&document).insertText(u"wxyz"_s.repeated(limit));
    QCOMPARE(document.toPlainText(), u"wxyz"_s.repeated(limit).left(limit - 8) + u"abcdefgh"_s);
}

void TstCountedTextField::typingOverASelectionReplacesIt_data()
{
    QTest::addColumn<CountedTextField::Counting>("counting");
    QTest::newRow("graphemes") << CountedTextField::Counting::graphemes;
    QTest::newRow("UTF-16 units") << CountedTextField::Counting::utf16Units;
}

// The limit of 100 is far off, so any loss of text here would come from how the field handles a
// replacement, which changes the document by a removal and an insertion together.
void TstCountedTextField::typingOverASelectionReplacesIt()
{
    QFETCH(CountedTextField::Counting, counting);
    CountedTextField field(counting, 100, 2, 4);
    field.show();
    auto *editor = qobject_cast<QPlainTextEdit *>(field.editor());
    field.setText(u"hello"_s);
    editor->selectAll();
    QTest::keyClicks(editor, u"x"_s);
    QCOMPARE(field.text(), u"x"_s);
    editor->selectAll();
    QApplication::clipboard()->setText(u"pasted"_s);
    editor->paste();
    QCOMPARE(field.text(), u"pasted"_s);
}

void TstCountedTextField::mostLinesShowWithoutScrolling_data()
{
    QTest::addColumn<QString>("style");
    QTest::newRow("plain") << QString();
    // Padding and a larger font both change the height that four lines need, so a height worked
    // out from the default font alone would be too small.
    QTest::newRow("padded and larger") << u"QPlainTextEdit { padding: 10px; font-size: 20px; }"_s;
}

// A field of at most four lines shows four lines whole, whatever the style puts around them.
void TstCountedTextField::mostLinesShowWithoutScrolling()
{
    QFETCH(QString, style);
    QWidget window;
    window.setStyleSheet(style);
    // No layout manages the field, so it is resized by hand, with 400 pixels leaving room for the
    // editor to reach its maximum height.
    auto *field = new CountedTextField(CountedTextField::Counting::utf16Units, 1000, 1, 4, &window);
    field->resize(400, 400);
    window.resize(400, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *editor = qobject_cast<QPlainTextEdit *>(field->editor());
    field->setText(u"one\ntwo\nthree\nfour"_s);
    QTRY_COMPARE(editor->height(), editor->maximumHeight());
    // Pending layout work has to run first. A check that something is absent cannot be polled,
    // because it could pass before the scroll bar had a chance to appear.
    QCoreApplication::processEvents();
    QVERIFY(!editor->verticalScrollBar()->isVisible());
    field->setText(u"one\ntwo\nthree\nfour\nfive"_s);
    QTRY_VERIFY(editor->verticalScrollBar()->isVisible());
}

QTEST_MAIN(TstCountedTextField)
#include "tst_counted_text_field.moc"
