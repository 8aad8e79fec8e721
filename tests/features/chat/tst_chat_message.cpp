/*
 * Pins down how chat messages are read from JSON, copied and rated, how the Markdown style is
 * derived from a theme, and how the save dialog behaves. Most tests push a small JSON text through
 * ChatMessage::fromJson and look at the fields, with the stress on missing, empty or mistyped
 * values, which get a fallback instead of failing. The style test walks one cache through a
 * sequence of themes, so the order of its calls matters. The dialog test starts a coroutine,
 * answers the dialog and then awaits the result.
 */
#include "features/chat/chat_message.h"
#include "features/chat/conversation_save_dialog.h"
#include "features/chat/markdown_message_style.h"

#include "support/await_task.h"
#include "support/json_compare.h"

#include <QApplication>
#include <QFileDialog>
#include <QSet>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

class TestChatMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roles_data();
    void roles();
    void emptyObjectGetsFreshIdAndNow();
    void fallbackIdsAreUnique();
    void emptyIdCountsAsMissing();
    void createdAt_data();
    void createdAt();
    void contentParts_data();
    void contentParts();
    void metadataIsACopyOfAMap();
    void copyWithKeepsWhatIsNotGiven();
    void ratings();
    void markdownStyleFollowsTheTheme();
    void saveDialogOffersPng();
};

void TestChatMessage::roles_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("role");
    QTest::newRow("user") << uR"({"role":"user"})"_s << int(ChatMessageRole::user);
    QTest::newRow("system") << uR"({"role":"system"})"_s << int(ChatMessageRole::system);
    // Role names are matched with their case, and whatever is not recognized, a number included,
    // becomes assistant.
    QTest::newRow("User is exact") << uR"({"role":"User"})"_s << int(ChatMessageRole::assistant);
    QTest::newRow("number") << uR"({"role":1})"_s << int(ChatMessageRole::assistant);
}

void TestChatMessage::roles()
{
    QFETCH(QString, json);
    QFETCH(int, role);
    QCOMPARE(int(ChatMessage::fromJson(Json::parse(json.toStdString())).role), role);
}

void TestChatMessage::emptyObjectGetsFreshIdAndNow()
{
    // Times taken on both sides of the call bracket the default, as the exact moment cannot be
    // known.
    const QDateTime before = QDateTime::currentDateTime();
    const ChatMessage message = ChatMessage::fromJson(Json::object());
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY(message.id.startsWith(u"message-"));
    QCOMPARE(message.role, ChatMessageRole::assistant);
    QCOMPARE(message.content, QString());
    QVERIFY(message.createdAt >= before && message.createdAt <= after);
    QVERIFY(!message.isStreaming);
    // Absent optional fields stay unset, which is different from being set to an empty value.
    QVERIFY(!message.error && !message.metadata && !message.contentParts);
}

void TestChatMessage::fallbackIdsAreUnique()
{
    // Many ids in the same microsecond: a report must never hide two messages at once.
    QSet<QString> ids;
    for (int i = 0; i < 1000; ++i)
        ids.insert(ChatMessage::fromJson(Json::object()).id);
    // The set drops duplicates, so a single repeated id would leave 999 or fewer.
    QCOMPARE(ids.size(), 1000);
}

void TestChatMessage::emptyIdCountsAsMissing()
{
    const ChatMessage first = ChatMessage::fromJson(Json::parse(R"({"id":""})"));
    const ChatMessage second = ChatMessage::fromJson(Json::parse(R"({"id":""})"));
    QVERIFY(first.id.startsWith(u"message-"));
    // An empty id is replaced by a generated one, so two such messages do not end up sharing the
    // same id.
    QVERIFY(first.id != second.id);
    QCOMPARE(ChatMessage::fromJson(Json::parse(R"({"id":"m-1"})")).id, u"m-1"_s);
    // A numeric id is not turned into the text "12"; it counts as missing.
    QVERIFY(ChatMessage::fromJson(Json::parse(R"({"id":12})")).id.startsWith(u"message-"));
}

void TestChatMessage::createdAt_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("utc") << uR"({"created_at":"2026-03-01T10:20:30Z"})"_s
                         << QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30), QTimeZone::utc());
    // 12:20:30.250 at two hours ahead of UTC is 10:20:30.250 in UTC, with the milliseconds kept.
    QTest::newRow("offset and millis")
        << uR"({"created_at":"2026-03-01T12:20:30.250+02:00"})"_s
        << QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30, 250), QTimeZone::utc());
    // An invalid QDateTime marks the rows where the text gives no usable time and the current time
    // is expected instead.
    QTest::newRow("empty") << uR"({"created_at":""})"_s << QDateTime();
    QTest::newRow("not a date") << uR"({"created_at":"yesterday"})"_s << QDateTime();
    QTest::newRow("number") << uR"({"created_at":17})"_s << QDateTime();
}

void TestChatMessage::createdAt()
{
    QFETCH(QString, json);
    QFETCH(QDateTime, expected);
    const QDateTime before = QDateTime::currentDateTime();
    const ChatMessage message = ChatMessage::fromJson(Json::parse(json.toStdString()));
    if (expected.isValid()) {
        // Converted to UTC first, so the check does not depend on the time zone of the machine or
        // on the form in which the offset was kept.
        QCOMPARE(message.createdAt.toUTC(), expected);
    } else {
        QVERIFY(message.createdAt >= before);
        QVERIFY(message.createdAt <= QDateTime::currentDateTime());
    }
}

void TestChatMessage::contentParts_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    // A null under the first key counts as absent, so the second spelling is read.
    QTest::newRow("snake case null, camel case list")
        << uR"({"content_parts":null,"contentParts":[{"type":"text"}]})"_s
        << uR"([{"type":"text"}])"_s;
    // An empty list is a value, unlike null, so it hides the filled list under the other key.
    QTest::newRow("empty list wins")
        << uR"({"content_parts":[],"contentParts":[{"type":"text"}]})"_s << u"[]"_s;
    QTest::newRow("any value unchecked") << uR"({"contentParts":"raw"})"_s << uR"("raw")"_s;
    // A null QString stands for no content parts at all. It differs from the text "[]", which
    // expects a present but empty list.
    QTest::newRow("none") << uR"({})"_s << QString();
}

void TestChatMessage::contentParts()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    const ChatMessage message = ChatMessage::fromJson(Json::parse(json.toStdString()));
    // isNull rather than isEmpty, to match the marker used in the rows.
    if (expected.isNull()) {
        QVERIFY(!message.contentParts);
        return;
    }
    QVERIFY(message.contentParts);
    QCOMPARE_JSON(*message.contentParts, Json::parse(expected.toStdString()));
}

void TestChatMessage::metadataIsACopyOfAMap()
{
    // Metadata that is not a map is dropped rather than kept as it came.
    QVERIFY(!ChatMessage::fromJson(Json::parse(R"({"metadata":"x"})")).metadata);
    Json source = Json::parse(R"({"metadata":{"viewer_rating":"up"}})");
    const ChatMessage message = ChatMessage::fromJson(source);
    // Changing the source after parsing would show through in the message if the two shared their
    // data.
    source["metadata"]["viewer_rating"] = "down";
    QCOMPARE_JSON(*message.metadata, Json::parse(R"({"viewer_rating":"up"})"));
}

void TestChatMessage::copyWithKeepsWhatIsNotGiven()
{
    const ChatMessage original = ChatMessage::fromJson(Json::parse(
        R"({"id":"m","role":"user","content":"a","metadata":{"k":1},"content_parts":[1]})"));
    // Only the fields set here may differ in the copy; id, role, time, metadata and content parts
    // are checked against the original below.
    ChatMessage::Changes changes;
    changes.content = u"b"_s;
    changes.isStreaming = true;
    changes.error = u"oops"_s;
    const ChatMessage changed = original.copyWith(changes);
    QCOMPARE(changed.content, u"b"_s);
    QVERIFY(changed.isStreaming);
    QCOMPARE(changed.error, std::optional<QString>(u"oops"_s));
    QCOMPARE(changed.id, original.id);
    QCOMPARE(changed.role, ChatMessageRole::user);
    QCOMPARE(changed.createdAt, original.createdAt);
    QCOMPARE_JSON(*changed.metadata, *original.metadata);
    QCOMPARE_JSON(*changed.contentParts, Json::parse("[1]"));
    // Nothing given keeps everything, including the error.
    QCOMPARE(changed.copyWith({}), changed);
}

void TestChatMessage::ratings()
{
    QCOMPARE(chatFeedbackRatingFrom(u"up"_s), std::optional(ChatFeedbackRating::up));
    QCOMPARE(chatFeedbackRatingFrom(u"down"_s), std::optional(ChatFeedbackRating::down));
    // Rating names are case-sensitive, and an unknown name gives no rating rather than a default
    // one.
    QVERIFY(!chatFeedbackRatingFrom(u"Up"_s));
    QCOMPARE(chatFeedbackRatingName(ChatFeedbackRating::down), u"down"_s);
}

void TestChatMessage::markdownStyleFollowsTheTheme()
{
    const VantleAppTheme light = VantleAppTheme::standard(VantleBrightness::Light);
    const VantleAppTheme dark = VantleAppTheme::standard(VantleBrightness::Dark);
    MarkdownMessageStyleCache cache;
    // update tells whether the style changed: true for the first theme, false when the same theme
    // comes again.
    QVERIFY(cache.update(light));
    QVERIFY(!cache.update(light));
    // This reference is read only until the next update; after that the test asks the cache again.
    const MarkdownMessageStyle &style = cache.style();
    QCOMPARE(style.paragraph, light.textTheme.bodyMedium);
    // Code is set slightly smaller than the body text, so a body size of 14 gives 13.3.
    QCOMPARE(style.code.size, light.textTheme.bodyMedium.size * 0.95);
    QCOMPARE(style.code.lineHeight, 1.42);
    QCOMPARE(style.code.color, light.scheme.onSurface);
    QCOMPARE(style.codeFontFamilies,
             (QStringList{u"monospace"_s, u"Menlo"_s, u"Consolas"_s, u"Courier New"_s}));
    QCOMPARE(style.codeBlockBackground, light.scheme.surfaceContainerLow);
    QCOMPARE(style.codeBlockBorder, light.scheme.outlineVariant);
    QCOMPARE(style.codeBlockPadding, 10.0);
    QCOMPARE(style.codeBlockRadius, 8.0);
    QCOMPARE(style.blockSpacing, 8.0);
    QVERIFY(!style.heading1);

    QVERIFY(cache.update(dark));
    QCOMPARE(cache.style().codeBlockBackground, dark.scheme.surfaceContainerLow);
    QVERIFY(!cache.update(dark));
    // Going back to light counts as a change again, since the comparison is with the theme of the
    // last update and not with all those seen before.
    QVERIFY(cache.update(light));

    // A theme without a body size codes at 0.95 of 14.
    VantleAppTheme sizeless = light;
    sizeless.textTheme.bodyMedium.size = 0;
    // A size of 0 means that none is given, and scaling it would make code vanish, so 14 steps in:
    // 14 * 0.95 = 13.3.
    QCOMPARE(MarkdownMessageStyle::from(sizeless).code.size, 14 * 0.95);
}

void TestChatMessage::saveDialogOffersPng()
{
    // Qt's own dialog, which the test can find and answer.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QCOMPARE(ConversationSaveDialog::nameFilter(), u"PNG image (*.png)"_s);
    QWidget window;
    window.show();

    // The coroutine runs up to its first wait before returning, so the dialog already exists on
    // the next line and no event loop has to turn. The task is kept, since its result is only
    // there once the dialog is answered.
    QCoro::Task<std::optional<QString>> picking =
        ConversationSaveDialog::pick(&window, u"Kestrin-2026-03-01.png"_s);
    auto *dialog =
        window.findChild<QFileDialog *>(QString::fromLatin1(ConversationSaveDialog::kObjectName));
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->nameFilters(), QStringList{u"PNG image (*.png)"_s});
    const QString suggested = dialog->selectedFiles().value(0);
    // The dialog reports a full path, so only the end of it is known here.
    QVERIFY2(suggested.endsWith(u"Kestrin-2026-03-01.png"), qPrintable(suggested));
    dialog->reject();
    // Cancelling finishes the task with an empty optional. The task cannot be copied, hence the
    // move.
    QVERIFY(!awaitTask(std::move(picking)));
}

// The dialog is a widget, so the test needs the full application object.
QTEST_MAIN(TestChatMessage)
#include "tst_chat_message.moc"
