/*
 * Pins down the data a content report is made of, without any network: the keys that identify
 * hidden content, the JSON payload, the search for storage keys inside arbitrary JSON, and the
 * report ids. Most tests build a ContentReportTarget through the target helper and compare what
 * its methods return with literal expected values. The tables concentrate on limits and order,
 * since keys are matched as exact texts and lists are cut after a fixed number of entries.
 */
#include "core/reporting/content_report_id.h"
#include "core/reporting/content_report_storage_keys.h"
#include "core/reporting/content_report_target.h"

#include "support/json_compare.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Json)

namespace {

ContentReportTarget target(const QString &surface,
                           const QString &reference,
                           Json content,
                           QStringList storageKeys = {},
                           QStringList extra = {})
{
    ContentReportTarget result;
    result.surface = surface;
    result.reference = reference;
    result.content = std::move(content);
    result.storageKeys = std::move(storageKeys);
    result.extraVisibilityKeys = std::move(extra);
    return result;
}

// A value nesting inner under depth levels of maps.
Json nested(Json inner, int depth)
{
    Json value = std::move(inner);
    // Wraps from the inside out, one map each round: depth 0 returns inner unchanged, and depth 2
    // gives {"child": {"child": inner}}.
    for (int level = 0; level < depth; ++level)
        value = Json{{"child", std::move(value)}};
    return value;
}

} // namespace

class TestContentReportTarget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void visibilityKeys_data();
    void visibilityKeys();
    void payload();
    void payloadTruncation_data();
    void payloadTruncation();
    void storageKeyWalk_data();
    void storageKeyWalk();
    void reportIds();
};

void TestContentReportTarget::visibilityKeys_data()
{
    QTest::addColumn<QString>("surface");
    QTest::addColumn<Json>("content");
    QTest::addColumn<QStringList>("storageKeys");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("hashed surface with a stored object: the media key alone")
        << u"image_result"_s << Json("hello") << QStringList{u"k1"_s} << QStringList()
        << QStringList{u"media:k1"_s};
    // The key is built as content, surface, reference and hash, joined by colons. The hash is the
    // SHA-256 of the bare text hello, without the quotes it would have as JSON.
    QTest::newRow("hashed surface without stored object: content key with the text's hash")
        << u"image_result"_s << Json("hello") << QStringList() << QStringList()
        << QStringList{u"content:image_result:r1:"
                       u"2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824"_s};
    // Empty entries must be dropped before deciding whether a stored object exists. Otherwise the
    // two null strings would suppress the content key and leave the target with no usable key.
    QTest::newRow("empty storage keys count as none")
        << u"image_result"_s << Json("") << QStringList{QString(), QString()} << QStringList()
        << QStringList{u"content:image_result:r1:"
                       u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s};
    QTest::newRow("map content is hashed as its JSON text")
        << u"video_result"_s << Json{{"a", 1}, {"b", Json::array({"x"})}} << QStringList()
        << QStringList()
        << QStringList{u"content:video_result:r1:"
                       u"fd5e92badbe24726f55b88132dd5fa1ceec0efd960b3bcd44f527b4bcc84af34"_s};
    QTest::newRow("non-ASCII text is hashed as UTF-8")
        << u"studio_script"_s << Json("图片") << QStringList() << QStringList()
        << QStringList{u"content:studio_script:r1:"
                       u"d24c10d37db0feea7bd73498118e280e6b33ca93f53f34d5e1cca1ba3e83730d"_s};
    // On this surface the content key ends after the reference, so it does not change with the
    // content, and a stored object does not replace it.
    QTest::newRow("unhashed surface keeps its content key beside the media key")
        << u"chat_media"_s << Json("hello") << QStringList{u"k1"_s} << QStringList()
        << QStringList{u"media:k1"_s, u"content:chat_media:r1"_s};
    QTest::newRow("extra keys first, then media, in order")
        << u"storage_media"_s << Json("x") << QStringList{u"a"_s, QString(), u"b"_s}
        << QStringList{u"x1"_s, u"x2"_s}
        << QStringList{u"x1"_s, u"x2"_s, u"media:a"_s, u"media:b"_s, u"content:storage_media:r1"_s};
}

void TestContentReportTarget::visibilityKeys()
{
    QFETCH(QString, surface);
    QFETCH(Json, content);
    QFETCH(QStringList, storageKeys);
    QFETCH(QStringList, extra);
    QFETCH(QStringList, expected);

    QCOMPARE(target(surface, u"r1"_s, content, storageKeys, extra).visibilityKeys(), expected);
}

void TestContentReportTarget::payload()
{
    // Builds 24 entries: k0 to k21, a second k0 at index 1 and a null string at index 2.
    // Duplicates and empty entries must go before the limit of 20 is applied: the payload then
    // ends at k19, whereas cutting first would end it at k17.
    QStringList storage;
    for (int index = 0; index < 22; ++index)
        storage.append(u"k%1"_s.arg(index));
    storage.insert(1, u"k0"_s);
    storage.insert(2, QString());
    // The extra key media:k0 equals the one derived from storage key k0. It is expected once, in
    // the leading place that extra keys have.
    const ContentReportTarget item =
        target(u"chat_media"_s, u"run-1"_s, Json{{"prompt", "cat"}}, storage, {u"media:k0"_s});

    const Json sent = item.payload(u"id-1"_s, u"other"_s, u"  too dark \n"_s);

    // The limit of 20 applies to storage_keys alone. The visibility keys keep all 22 media keys
    // and the content key, 23 in total.
    Json visibility = Json::array({"media:k0"});
    Json stored = Json::array();
    for (int index = 1; index < 22; ++index)
        visibility.push_back(u"media:k%1"_s.arg(index));
    for (int index = 0; index < 20; ++index)
        stored.push_back(u"k%1"_s.arg(index));
    visibility.push_back("content:chat_media:run-1");
    // Map content travels as a string holding its compact JSON, not as a nested object, and the
    // details lose the blanks and the line break around them.
    QCOMPARE_JSON(sent,
                  (Json{{"id", "id-1"},
                        {"surface", "chat_media"},
                        {"reference", "run-1"},
                        {"content", R"({"prompt":"cat"})"},
                        {"truncated", false},
                        {"visibility_keys", visibility},
                        {"storage_keys", stored},
                        {"reason", "other"},
                        {"details", "too dark"}}));
}

void TestContentReportTarget::payloadTruncation_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("sentLength");
    QTest::addColumn<bool>("truncated");

    const QString emoji = u"😀"_s; // two code units
    QTest::newRow("exactly the limit is sent whole") << QString(100'000, u'a') << 100'000 << false;
    QTest::newRow("one unit more is cut to the limit") << QString(100'001, u'a') << 100'000 << true;
    // The text has 99,999 + 2 = 100,001 units. A plain cut at 100,000 would keep half of the
    // surrogate pair, which is not valid text, so the cut moves back to 99,999.
    QTest::newRow("a pair across the limit is left out whole")
        << QString(99'999, u'a') + emoji << 99'999 << true;
    // Here the pair fills units 99,999 and 100,000, so the cut falls right behind it and only the
    // b is lost.
    QTest::newRow("a pair ending at the limit stays")
        << QString(99'998, u'a') + emoji + u"b"_s << 100'000 << true;
}

void TestContentReportTarget::payloadTruncation()
{
    QFETCH(QString, content);
    QFETCH(int, sentLength);
    QFETCH(bool, truncated);

    const Json sent =
        target(u"image_result"_s, u"r"_s, Json(content)).payload(u"id"_s, u"other"_s, QString());

    // Converted back to UTF-16 before measuring, because the limit counts code units; in the UTF-8
    // string the emoji alone takes four bytes.
    const QString text = QString::fromStdString(sent["content"].get<std::string>());
    QCOMPARE(text.size(), sentLength);
    QCOMPARE(text, content.left(sentLength));
    QCOMPARE(sent["truncated"].get<bool>(), truncated);
}

void TestContentReportTarget::storageKeyWalk_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QStringList>("expected");

    Json many = Json::array();
    QStringList first20;
    for (int index = 0; index < 25; ++index) {
        // Even indexes use the spelling storageKey and odd ones storage_key, so the expected s0 to
        // s19 show that both are collected in array order and share one limit.
        many.push_back(
            Json{{"item", {{index % 2 ? "storage_key" : "storageKey", u"s%1"_s.arg(index)}}}});
        if (index < 20)
            first20.append(u"s%1"_s.arg(index));
    }
    QTest::newRow("25 keys: the first 20 in walk order") << many << first20;
    // The map holding the key sits below 30 others. This row and the next fix the depth limit from
    // both sides: 30 is still searched, 31 is not.
    QTest::newRow("a key in a map 30 levels deep is found")
        << nested(Json{{"storageKey", "deep"}}, 30) << QStringList{u"deep"_s};
    QTest::newRow("a key 31 levels deep is not")
        << nested(Json{{"storageKey", "deep"}}, 31) << QStringList();
    // The value a occurs under both spellings but is listed once. The outer storage_key holds a
    // map instead of a text, so it is no key itself, yet the walk goes on into it and finds c.
    QTest::newRow("duplicates once, non-texts walked")
        << Json{{"storageKey", "a"},
                {"list", Json::array({Json{{"storage_key", "a"}}, Json{{"storageKey", "b"}}})},
                {"storage_key", Json{{"storageKey", "c"}}}}
        << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("scalars hold nothing") << Json("storageKey") << QStringList();
}

void TestContentReportTarget::storageKeyWalk()
{
    QFETCH(Json, value);
    QFETCH(QStringList, expected);

    QCOMPARE(contentReportStorageKeys(value), expected);
}

void TestContentReportTarget::reportIds()
{
    // The form of a random UUID (version 4) in lower case without braces: the third group starts
    // with the version digit 4 and the fourth with 8, 9, a or b.
    static const QRegularExpression form(
        u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    QSet<QString> seen;
    for (int round = 0; round < 200; ++round) {
        const QString id = newContentReportId();
        QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
        seen.insert(id);
    }
    // The set drops repeats, so a size below 200 means that some id was generated twice.
    QCOMPARE(seen.size(), 200);
}

QTEST_GUILESS_MAIN(TestContentReportTarget)
#include "tst_content_report_target.moc"
