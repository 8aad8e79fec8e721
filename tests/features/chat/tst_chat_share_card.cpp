// The conversation share card: its layout, its pixels, its QR code and its saving.
#include "features/chat/media/chat_image_error.h"
#include "features/chat/share/conversation_share_card.h"
#include "features/chat/share/conversation_share_export.h"

#include "core/strings/app_strings.h"

#include "support/await_task.h"
#include "support/qr_scanner.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds the one share that the cases vary. Title stem, footer, link and creation time are fixed,
// so a height, a file name or a QR text can be compared exactly; strings points at the shared
// English table and is not owned.
ConversationShareData data(std::optional<QString> question, QString answer)
{
    ConversationShareData share;
    share.fileNameStem = u"Kestrin"_s;
    share.footerLabel = u"Chat with Kestrin"_s;
    share.question = std::move(question);
    share.answer = std::move(answer);
    share.shareUrl = QUrl(u"https://kestrin.invalid/invite/DEMO-2026"_s);
    share.createdAt = QDateTime(QDate(2025, 3, 7), QTime(10, 0));
    share.strings = &AppStrings::english();
    return share;
}

// Encodes a plain blue PNG of the given size as a data URI, so an answer can carry an image
// without a file or a network request. Only the proportions matter to the layout rows.
QString pngDataUri(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(0x33, 0x99, 0xff));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64());
}

// Runs the asynchronous resolving step to its end and hands back what layoutFor and render take.
// The null second argument is enough here because the answers passed in hold only text or data
// URIs.
ConversationShareCard::Content resolved(const QString &answer)
{
    return awaitTask(ConversationShareCard::resolveContent(answer, nullptr));
}

} // namespace

class TestChatShareCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_data();
    void layout();
    void questionCutAfterTwoLines();
    void coloursAtPoints();
    void qrReadsBack_data();
    void qrReadsBack();
    void relativeImageFails();
    void sizeGuardRefusesBeforeAllocating();
    void fileNames_data();
    void fileNames();
    void cancelledDialogSavesNothing();
    void savedFileIsThePng();
};

void TestChatShareCard::layout_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("hasText");
    QTest::addColumn<qreal>("imageHeight");
    QTest::addColumn<qreal>("questionWidthMin");
    QTest::addColumn<qreal>("questionWidthMax");

    // An empty question column becomes nullopt in layout(), so both width limits of 0 demand a
    // question box of no width.
    QTest::newRow("no question") << QString() << u"Short answer."_s << true << 0.0 << 0.0 << 0.0;
    // Equal limits pin the width exactly: three characters still get a box of 280, and the long
    // question in the next row stops at 436.
    QTest::newRow("short question, narrowest box")
        << u"Hi?"_s << u"Answer."_s << true << 0.0 << 280.0 << 280.0;
    QTest::newRow("long question, widest box")
        << u"What is the best way to plan a product launch across three regions at once?"_s
        << u"Answer."_s << true << 0.0 << 436.0 << 436.0;
    // At the card's image width of 824 a 400x100 picture would be 206 high, so the lower limit
    // lifts it to 320.
    QTest::newRow("panorama image is clamped to 320")
        << QString() << u"![wide]("_s + pngDataUri({400, 100}) + u")"_s << false << 320.0 << 0.0
        << 0.0;
    // Scaled to 824 wide, a 100x200 picture would be 1648 high; the upper limit holds it at 680.
    QTest::newRow("portrait image is clamped to 680")
        << QString() << u"![tall]("_s + pngDataUri({100, 200}) + u")"_s << false << 680.0 << 0.0
        << 0.0;
    // The square would be 824 high and is also cut to 680. This is the row where image and text
    // are both present, so the gap between them enters the height.
    QTest::newRow("image and text")
        << QString() << u"Look: ![sq]("_s + pngDataUri({100, 100}) + u") nice"_s << true << 680.0
        << 0.0 << 0.0;
    // With neither text nor image the answer must still be laid out as one line holding a single
    // space, which layout() checks at its end.
    QTest::newRow("empty answer prints a space")
        << QString() << QString() << true << 0.0 << 0.0 << 0.0;
}

// Rebuilds the card height from its parts instead of storing a total per row, since text heights
// depend on the font. A change to a margin in the layout has to be repeated in the constants here.
void TestChatShareCard::layout()
{
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(bool, hasText);
    QFETCH(qreal, imageHeight);
    QFETCH(qreal, questionWidthMin);
    QFETCH(qreal, questionWidthMax);
    const ConversationShareData share =
        data(question.isEmpty() ? std::nullopt : std::optional(question), answer);
    const ConversationShareCard::Content content = resolved(answer);
    const ConversationShareCard::Layout layout = ConversationShareCard::layoutFor(share, content);
    QCOMPARE(layout.answer.has_value(), hasText);
    QCOMPARE(layout.answerImageSize ? layout.answerImageSize->height() : 0.0, imageHeight);
    // The clamping touches the height alone: the width stays 824 whatever the proportions of the
    // picture.
    if (layout.answerImageSize)
        QCOMPARE(layout.answerImageSize->width(), 824.0);
    QVERIFY(layout.questionBoxWidth >= questionWidthMin);
    QVERIFY(layout.questionBoxWidth <= questionWidthMax);
    const qreal text = layout.answer ? layout.answer->height() : 0;
    // Without a question a flat 20 stands in for the box; with one, the box height plus 38 is
    // counted.
    const qreal box = question.isEmpty() ? 20 : layout.questionBoxHeight + 38;
    // The gap of 28 belongs between image and text, so an answer that is only an image gets none.
    const qreal gap = imageHeight > 0 && !layout.answerText.isEmpty() ? 28 : 0;
    // For the panorama row this gives 882 + 20 + 320 + 0 + 0 = 1222.
    QCOMPARE(layout.height, 882 + box + imageHeight + gap + text);
    if (answer.isEmpty())
        QCOMPARE(layout.answer->lineTexts(), QStringList{u" "_s});
}

// Sixty words are far more than two lines hold, so the question must be cut, and the cut must be
// visible as an ending.
void TestChatShareCard::questionCutAfterTwoLines()
{
    const QString question = QString(u"word "_s).repeated(60).trimmed();
    const ConversationShareCard::Layout layout =
        ConversationShareCard::layoutFor(data(question, u"A"_s), resolved(u"A"_s));
    QCOMPARE(layout.questionText->lineCount(), 2);
    QVERIFY(layout.questionText->lineTexts().constLast().endsWith(u"..."_s));
    // The ending is three ASCII dots; the single ellipsis character would be a different text and
    // is ruled out separately.
    QVERIFY(!layout.questionText->lineTexts().constLast().endsWith(u"…"_s));
    // Two lines of 34 at a line height of 1.25 make 85, so the dots must not add a line or change
    // the spacing.
    QCOMPARE(layout.questionText->height(), 2 * 34 * 1.25);
}

// Samples single pixels of a rendered card at places that hold no text, which keeps the checks
// independent of the installed fonts.
void TestChatShareCard::coloursAtPoints()
{
    const ConversationShareData share = data(std::nullopt, u"Hello"_s);
    const QImage card = ConversationShareCard::render(share, resolved(u"Hello"_s));
    QCOMPARE(card.width(), 900);
    // The ground, and the header divider at y 182.
    QCOMPARE(card.pixelColor(5, 5), QColor(0x17, 0x19, 0x1b));
    QCOMPARE(card.pixelColor(450, 200), card.pixelColor(5, 5));
    // Antialiased across rows 181 and 182: lighter than the ground there.
    const int divider = qMax(card.pixelColor(450, 181).red(), card.pixelColor(450, 182).red());
    // The ground has red 23, so the brighter of the two rows must exceed 31. A divider that was
    // not drawn would leave both rows at 23.
    QVERIFY2(divider > 0x17 + 8, qPrintable(QString::number(divider)));
    // The QR plate is white at its corner area, inside the radius.
    const int qrTop = card.height() - 72 - 24 - 278 + 0;
    // Measured from the bottom edge, because the top part grows with the answer: 72 below, then
    // 24, then the 278 high plate. The 20 and 5 step inwards from its corner.
    QCOMPARE(card.pixelColor(352 + 20, qrTop + 5), QColor(Qt::white));
    // The space below the slogan: 72 without a question.
    QCOMPARE(card.pixelColor(450, card.height() - 2), QColor(0x17, 0x19, 0x1b));
}

void TestChatShareCard::qrReadsBack_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("the usual link") << u"https://kestrin.invalid/invite/DEMO-2026"_s;
    // Longer links need a denser code on the same card, so the lengths step from an easy one to
    // one of 400 characters.
    for (int length : {20, 140, 190, 400})
        QTest::addRow("%d characters", length) << QrScanner::sampleLink(length);
}

// Sends a link through the complete path, from share to PNG bytes to decoded image, and reads it
// with an external scanner. The text must come back unchanged, so the link also has to survive the
// trip through QUrl.
void TestChatShareCard::qrReadsBack()
{
    QFETCH(QString, link);
    // The scanner is a separate program; where it is absent the rows are skipped, not failed.
    if (QrScanner::program().isEmpty())
        QSKIP("zbarimg is not installed");
    ConversationShareData share = data(u"Why?"_s, u"Because."_s);
    share.shareUrl = QUrl(link);
    QCoro::Task<QByteArray> render = ConversationShareCard::generatePng(share, nullptr);
    const QImage card = QImage::fromData(awaitTask(std::move(render)), "PNG");
    QVERIFY(!card.isNull());
    QCOMPARE(QrScanner::read(card), link);
}

// A relative path has no base to be resolved against. Resolving must throw for the whole card, not
// leave the picture out; QFAIL is reached only if nothing was thrown.
void TestChatShareCard::relativeImageFails()
{
    try {
        awaitTask(ConversationShareCard::resolveContent(u"See ![x](images/a.png)"_s, nullptr));
        QFAIL("a relative image must fail the card");
    } catch (const ChatImageError &error) {
        QCOMPARE(error.message(), u"Could not load conversation answer image."_s);
    }
}

void TestChatShareCard::sizeGuardRefusesBeforeAllocating()
{
    // About 40,000 lines of answer: far past the decoded-image budget.
    const QString answer = QString(u"line\n"_s).repeated(40000);
    // Filled by hand, skipping resolveContent, so the refusal can come only from render.
    ConversationShareCard::Content content;
    content.text = answer;
    try {
        ConversationShareCard::render(data(std::nullopt, answer), content);
        QFAIL("the card must be refused");
    } catch (const ChatImageError &error) {
        QCOMPARE(error.message(), u"Could not encode conversation share image."_s);
    }
}

void TestChatShareCard::fileNames_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << u"Kestrin"_s << u"Kestrin-2025-03-07.png"_s;
    QTest::newRow("colon and slash") << u"Kes:tr/in"_s << u"Kes-tr-in-2025-03-07.png"_s;
    // Three forbidden characters in a row become one hyphen, not three.
    QTest::newRow("a run is one hyphen") << u"a<>|b"_s << u"a-b-2025-03-07.png"_s;
}

void TestChatShareCard::fileNames()
{
    QFETCH(QString, stem);
    QFETCH(QString, expected);
    ConversationShareData share = data(std::nullopt, u"A"_s);
    share.fileNameStem = stem;
    // The current time is passed as well, yet the expected name carries the share's own creation
    // day: createdAt wins when it is set.
    QCOMPARE(ConversationShareExport::fileNameFor(share, QDateTime::currentDateTime()), expected);
    // A stem of spaces leaves nothing usable, so the default stem takes its place.
    QCOMPARE(ConversationShareExport::safeFileName(u"  "_s, share.createdAt),
             u"Kestrin-2025-03-07.png"_s);
    // The extension is removed without regard to case.
    QCOMPARE(ConversationShareExport::galleryImageName(u"a.PNG"_s), u"a"_s);
}

void TestChatShareCard::cancelledDialogSavesNothing()
{
    ConversationShareExport::SaveOptions options;
    QString asked;
    // An empty optional plays the user closing the dialog. The proposed name is kept, to prove
    // that the dialog was reached and the save was not dropped earlier.
    options.pickLocation = [&asked](QString name) -> QCoro::Task<std::optional<QString>> {
        asked = name;
        co_return std::nullopt;
    };
    QCoro::Task<std::optional<QString>> save =
        ConversationShareExport::save(data(std::nullopt, u"A"_s), std::move(options));
    QCOMPARE(awaitTask(std::move(save)), std::optional<QString>());
    QCOMPARE(asked, u"Kestrin-2025-03-07.png"_s);
}

// Follows a save whose dialog answers with a path: the task must return that same path, and the
// file there must be a PNG of the card's width of 900.
void TestChatShareCard::savedFileIsThePng()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"out.png"_s);
    ConversationShareExport::SaveOptions options;
    options.pickLocation = [path](QString) -> QCoro::Task<std::optional<QString>> {
        co_return path;
    };
    QCoro::Task<std::optional<QString>> save =
        ConversationShareExport::save(data(u"Q"_s, u"A"_s), std::move(options));
    QCOMPARE(awaitTask(std::move(save)), std::optional<QString>(path));
    // Read while folder is in scope, because QTemporaryDir deletes the directory when it is
    // destroyed.
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    QCOMPARE(reader.size().width(), 900);
}

QTEST_MAIN(TestChatShareCard)
#include "tst_chat_share_card.moc"
