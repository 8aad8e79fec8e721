/*
 * Feeds successive snapshots of an answer, each the full text so far and not just the new piece,
 * to one ChatStreamedAnswerText, and compares each result with normalizedAnswerText of the same
 * snapshot.
 */
#include "features/chat/view/chat_message_presentation.h"
#include "features/chat/view/chat_streamed_answer_text.h"

#include <QTest>

using namespace Qt::StringLiterals;

// A streamed answer normalised piece by piece reads as the whole text normalised at once.
class TestChatStreamedAnswerText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void piecesReadAsTheWhole_data();
    void piecesReadAsTheWhole();
};

void TestChatStreamedAnswerText::piecesReadAsTheWhole_data()
{
    QTest::addColumn<QStringList>("contents");
    QTest::newRow("a name split by a piece")
        << QStringList{u"Ask "_s, u"Ask Van"_s, u"Ask VanTLE "_s, u"Ask VanTLE today"_s};
    // The first snapshot ends between \r and \n, so that \r may not yet be counted as a line break
    // of its own.
    QTest::newRow("a line ending split by a piece")
        << QStringList{u"one line\r"_s, u"one line\r\nnext "_s, u"one line\r\nnext\r"_s};
    QTest::newRow("a name after a settled line")
        << QStringList{u"first line\nvan"_s, u"first line\nvantle\n"_s};
    // The second snapshot does not extend the first; nothing kept from the draft may show.
    QTest::newRow("a text replaced by another")
        << QStringList{u"draft about vantle "_s, u"Other text "_s, u"Other text vantle"_s};
}

void TestChatStreamedAnswerText::piecesReadAsTheWhole()
{
    QFETCH(QStringList, contents);
    ChatStreamedAnswerText streamed;
    for (const QString &content : std::as_const(contents))
        QCOMPARE(streamed.normalized(content), normalizedAnswerText(content));
}

QTEST_MAIN(TestChatStreamedAnswerText)
#include "tst_chat_streamed_answer_text.moc"
