/*
 * Checks that a chat answer fed to the document in growing pieces ends up the same as one rendered
 * in a single pass, and that styling it costs one layout. whole() builds the reference with a
 * plain QTextDocument, describe() flattens a document to lines of text, and the streaming tests
 * compare the two after calls to setMessageText. The layout tests count update signals from the
 * document's layout, so they force a complete layout first and attach the spy only then.
 */
#include "features/chat/view/chat_markdown_document.h"

#include "core/theme/vantle_app_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

using namespace Qt::StringLiterals;

namespace {

// The empty line inside the code fence ends no block, so a cut there would split the code in two.
// The text ends with a line end, which makes the longest line-end prefix the whole answer.
const QString kAnswer =
    u"# Plan for the week\n"
    "\n"
    "Here is a **short** plan with `inline code` and a [link](https://example.com).\n"
    "\n"
    "- Monday: review\n"
    "- Tuesday: *write*\n"
    "\n"
    "1. First\n"
    "2. Second\n"
    "\n"
    "```cpp\n"
    "int main()\n"
    "{\n"
    "\n"
    "    return 0;\n"
    "}\n"
    "```\n"
    "\n"
    "> A quoted line\n"
    "\n"
    "| a | b |\n"
    "|---|---|\n"
    "| 1 | 2 |\n"
    "\n"
    "## Closing\n"
    "\n"
    "That is all; answer them quickly.\n"_s;

// Blocks, their formats, their lists and their fragments' formats, as text to compare.
QStringList describe(const QTextDocument &document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line = u"block «"_s + block.text() + u"»"_s;
        const QMap<int, QVariant> properties = block.blockFormat().properties();
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            // The object index numbers lists and other objects in the order a document created
            // them, so two documents with equal content can disagree on it.
            if (it.key() == QTextFormat::ObjectIndex)
                continue;
            line += u" "_s + QString::number(it.key()) + u"="_s + it.value().toString();
        }
        // With the object index left out, these three values stand for list membership. itemNumber
        // counts from 0, so the second of two bullets reads "item 1 of 2", and would read "item 0
        // of 1" if streaming had put it in a list of its own.
        if (QTextList *list = block.textList())
            line += u" list style "_s + QString::number(int(list->format().style())) + u" item "_s +
                    QString::number(list->itemNumber(block)) + u" of "_s +
                    QString::number(list->count());
        lines.append(line);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QString chars = u"  «"_s + fragment.text() + u"»"_s;
            const QMap<int, QVariant> formats = fragment.charFormat().properties();
            for (auto f = formats.cbegin(); f != formats.cend(); ++f)
                chars += u" "_s + QString::number(f.key()) + u"="_s + f.value().toString();
            lines.append(chars);
        }
    }
    return lines;
}

// Renders the text in one pass as the reference. Margin and font are set by hand because this is a
// bare QTextDocument; the feature flags and styleBlocks are the ones the class itself offers, so
// that a mismatch points at the streaming.
QStringList whole(const QString &markdown, const MarkdownMessageStyle &style)
{
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(style.paragraph.font());
    document.setMarkdown(markdown, ChatMarkdownDocument::kFeatures);
    ChatMarkdownDocument::styleBlocks(document, style);
    return describe(document);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the _data suffix fills the table of
// rows for the test it is named after.
class TestChatMarkdownDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boundaries_data();
    void boundaries();
    void streamedEqualsWhole_data();
    void streamedEqualsWhole();
    void restyleLaysOutOnce_data();
    void restyleLaysOutOnce();
    void streamedUpdateLaysOutOnce_data();
    void streamedUpdateLaysOutOnce();
    void finalTextKeepsTheSettledBlocks();
    void localImageReadsNothing();
};

void TestChatMarkdownDocument::boundaries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qsizetype>>("expected");
    // Boundaries are offsets into the text: "b" starts at 3. "c" starts at 6, yet 6 is not
    // expected, as its line has no line end so far.
    QTest::newRow("paragraphs") << u"a\n\nb\n\nc"_s << QList<qsizetype>{3};
    QTest::newRow("list after blank") << u"a\n\n- b\n"_s << QList<qsizetype>{};
    // The blank line sits between the fences, so it belongs to the code and settles nothing.
    QTest::newRow("inside fence") << u"```\na\n\nb\n```\n"_s << QList<qsizetype>{};
    // An opening fence does start a new block after a blank line, unlike the list item and the
    // indented line in the rows around it, which give no boundary.
    QTest::newRow("fence opens") << u"a\n\n```\nb\n```\n"_s << QList<qsizetype>{3};
    QTest::newRow("indented") << u"a\n\n    b\n"_s << QList<qsizetype>{};
}

void TestChatMarkdownDocument::boundaries()
{
    QFETCH(QString, text);
    QFETCH(QList<qsizetype>, expected);
    QCOMPARE(ChatMarkdownDocument::settledBoundaries(text), expected);
}

void TestChatMarkdownDocument::streamedEqualsWhole_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestChatMarkdownDocument::streamedEqualsWhole()
{
    QFETCH(bool, dark);
    const MarkdownMessageStyle style = MarkdownMessageStyle::from(
        VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light));
    QList<qsizetype> cuts = ChatMarkdownDocument::settledBoundaries(kAnswer);
    // Guards the loop below: with few or no boundaries the comparison would say little about
    // joining settled blocks.
    QVERIFY(cuts.size() >= 3);
    // Every block boundary, and every line end between them.
    QList<qsizetype> prefixes = cuts;
    for (qsizetype at = kAnswer.indexOf(u'\n'); at >= 0; at = kAnswer.indexOf(u'\n', at + 1))
        prefixes << at + 1;
    // Sorting makes each text an extension of the one before, as in a real stream. The first line
    // end is at 19, so it adds the prefix of length 20. A cut that is also a line start occurs
    // twice, which sets the same text again.
    std::sort(prefixes.begin(), prefixes.end());
    ChatMarkdownDocument streamed;
    streamed.setMessageStyle(style);
    for (qsizetype length : std::as_const(prefixes)) {
        const QString text = kAnswer.first(length);
        streamed.setMessageText(text, true);
        // Compared after each step rather than only at the end, so a wrong intermediate state is
        // caught even if later text would repair it.
        QCOMPARE(describe(streamed), whole(text, style));
    }
    // The last prefix was already the full answer, so this call changes only the flag, from still
    // growing to finished.
    streamed.setMessageText(kAnswer, false);
    QCOMPARE(describe(streamed), whole(kAnswer, style));
}

void TestChatMarkdownDocument::restyleLaysOutOnce_data()
{
    QTest::addColumn<int>("firstBlock");
    QTest::newRow("every block") << 0;
    // Block 2500 follows 625 complete groups of four, so styling starts at a paragraph.
    QTest::newRow("from the middle") << 2500;
}

void TestChatMarkdownDocument::restyleLaysOutOnce()
{
    QFETCH(int, firstBlock);
    const MarkdownMessageStyle style =
        MarkdownMessageStyle::from(VantleAppTheme::standard(VantleBrightness::Light));
    QString text;
    // Four blocks each: a paragraph, two list items and a code block.
    for (int i = 0; i < 1250; ++i)
        text += u"A paragraph with `code`.\n\n- one\n- two\n\n```\nint x = 1;\n```\n\n"_s;
    QTextDocument document;
    document.setDefaultFont(style.paragraph.font());
    document.setMarkdown(text, ChatMarkdownDocument::kFeatures);
    // 1250 groups of four blocks. If the parser split the text differently, the middle row would
    // no longer start where it means to.
    QCOMPARE(document.blockCount(), 5000);
    document.setTextWidth(560);
    // Asking for the size makes the layout run to its end, so that no leftover work from
    // setMarkdown is counted by the spy.
    document.size();
    QSignalSpy layouts(document.documentLayout(), &QAbstractTextDocumentLayout::update);
    ChatMarkdownDocument::styleBlocks(document, style, firstBlock);
    // One signal for thousands of restyled blocks: a layout for each block would make the cost
    // grow with the length of the answer.
    QCOMPARE(layouts.size(), 1);
}

void TestChatMarkdownDocument::streamedUpdateLaysOutOnce_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("more");
    QTest::newRow("paragraph") << u"A paragraph that"_s << u" grows"_s;
    // The cut falls inside a word: "tw" becomes "two" and a third item joins the same list, so an
    // existing block changes as well as a new one appearing.
    QTest::newRow("list") << u"Steps:\n\n- one\n- tw"_s << u"o\n- three"_s;
    QTest::newRow("code") << u"Code:\n\n```cpp\nint x = 1;\n"_s << u"int y = 2;\n"_s;
    // Here the open paragraph ends and two further blocks follow it in a single update.
    QTest::newRow("new block") << u"Done here."_s << u"\n\n## Next\n\nMore"_s;
}

void TestChatMarkdownDocument::streamedUpdateLaysOutOnce()
{
    QFETCH(QString, tail);
    QFETCH(QString, more);
    const MarkdownMessageStyle style =
        MarkdownMessageStyle::from(VantleAppTheme::standard(VantleBrightness::Light));
    QString settled;
    for (int i = 0; i < 200; ++i)
        settled += u"A paragraph with `code`.\n\n- one\n- two\n\n## Part\n\n"_s;
    ChatMarkdownDocument document;
    document.setMessageStyle(style);
    document.setTextWidth(560);
    document.setMessageText(settled + tail, true);
    document.size();
    QSignalSpy layouts(document.documentLayout(), &QAbstractTextDocumentLayout::update);
    // Only the end of the text differs from the previous call; the 800 blocks before it are the
    // same.
    document.setMessageText(settled + tail + more, true);
    QCOMPARE(layouts.size(), 1);
    // A single layout is worth nothing if the content is wrong, so the result is held against the
    // reference too.
    QCOMPARE(describe(document), whole(settled + tail + more, style));
}

void TestChatMarkdownDocument::finalTextKeepsTheSettledBlocks()
{
    const MarkdownMessageStyle style =
        MarkdownMessageStyle::from(VantleAppTheme::standard(VantleBrightness::Light));
    ChatMarkdownDocument document;
    document.setMessageStyle(style);
    document.setMessageText(kAnswer.first(kAnswer.indexOf(u"## Closing"_s)), true);
    // A selection in the first paragraph, as a reader makes while the answer streams.
    QTextCursor selection(document.findBlockByNumber(1));
    // Block 0 is the heading, so block 1 is the first paragraph. Keeping the anchor at its start
    // selects the whole paragraph.
    selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    const QString selected = selection.selectedText();
    QVERIFY(selected.startsWith(u"Here is"_s));
    document.setMessageText(kAnswer, false);
    // A cursor follows edits to its document, and its selection collapses when the selected text
    // is removed. Equal text therefore shows that the paragraph was not taken out and inserted
    // again.
    QCOMPARE(selection.selectedText(), selected);
    QCOMPARE(describe(document), whole(kAnswer, style));
}

void TestChatMarkdownDocument::localImageReadsNothing()
{
    ChatMarkdownDocument document;
    document.setMessageText(u"![secret](file:///etc/passwd) and ![rel](notes.png)"_s, false);
    // An image address in an answer comes from the message text. A null variant means that nothing
    // was loaded, for an absolute file URL as for a relative name.
    QVERIFY(
        document.resource(QTextDocument::ImageResource, QUrl(u"file:///etc/passwd"_s)).isNull());
    QVERIFY(document.resource(QTextDocument::ImageResource, QUrl(u"notes.png"_s)).isNull());
}

// Fonts and text layout need a GUI application object, which this macro creates. The .moc include
// after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestChatMarkdownDocument)
#include "tst_chat_markdown_document.moc"
