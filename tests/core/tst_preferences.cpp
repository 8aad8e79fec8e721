/*
 * Checks a store of typed values under string keys that is kept as one JSON object in a file. The
 * file tests work in a temporary directory: they change values through one Preferences object,
 * then look at the result through a second object on the same path or at the raw bytes. An object
 * works on its own copy in memory, which reload() replaces with what the file holds. FileSizeLimit
 * makes writes fail for the length of a scope, to show what memory and file hold afterwards.
 */
#include "core/preferences.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// with content they expect to be there.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysAreKeptExactly();
    void reloadReadsWhatWasWritten();
    void mistypedReadsGiveNothing();
    void failedWriteKeepsPreviousFile();
    void equalValueWritesNothing();
    void unreadableFileStartsEmpty();
    void deeplyNestedFileStartsEmpty_data();
    void deeplyNestedFileStartsEmpty();
    void inMemoryStore();
};

void TestPreferences::keysAreKeptExactly()
{
    QTemporaryDir dir;
    // The directory "nested" does not exist yet, so the first write succeeds only if the store
    // creates it.
    const QString path = dir.filePath(QStringLiteral("nested/preferences.json"));
    auto preferences = Preferences::open(path);
    const QString urlKey = QStringLiteral("image-cache:https://cdn.example.test/a.png?x=1");
    // The prefix brings its own colon and only the parts are joined with another: "tavvi-submit:"
    // with "p1" and "e2" gives "tavvi-submit:p1:e2".
    const QString colonKey = Preferences::key(QStringLiteral("tavvi-submit:"),
                                              {QStringLiteral("p1"), QStringLiteral("e2")});
    QCOMPARE(colonKey, QStringLiteral("tavvi-submit:p1:e2"));
    QVERIFY(preferences->setString(QStringLiteral("appearance.theme"), QStringLiteral("dark")));
    QVERIFY(preferences->setString(urlKey, QStringLiteral("v")));
    QVERIFY(preferences->setBoolean(colonKey, true));

    auto reopened = Preferences::open(path);
    // Dots, slashes and colons are plain characters of a flat key. The expected order is both
    // alphabetical and the order of writing, so this check does not tell the two apart.
    QCOMPARE(reopened->keys(), QStringList({QStringLiteral("appearance.theme"), urlKey, colonKey}));
    QCOMPARE(reopened->string(urlKey), std::optional(QStringLiteral("v")));
    QCOMPARE(reopened->boolean(colonKey), std::optional(true));
    QVERIFY(readFile(path).contains("\"appearance.theme\":\"dark\""));
}

void TestPreferences::reloadReadsWhatWasWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    auto writer = Preferences::open(path);
    // Opened before the first write, so this object starts out with nothing and shows later
    // whether it sees the other one's changes.
    auto reader = Preferences::open(path);
    QVERIFY(writer->setInteger(QStringLiteral("count"), 7));
    QVERIFY(writer->setNumber(QStringLiteral("ratio"), 0.5));
    QVERIFY(writer->setStringList(QStringLiteral("list"),
                                  {QStringLiteral("a"), QStringLiteral("日本")}));
    QVERIFY(writer->setString(QStringLiteral("gone"), QStringLiteral("x")));
    QVERIFY(writer->remove(QStringLiteral("gone")));

    // The value is already in the file, but the reader does not look there again until it is told
    // to.
    QCOMPARE(reader->integer(QStringLiteral("count")), std::nullopt);
    reader->reload();
    QCOMPARE(reader->integer(QStringLiteral("count")), std::optional<qint64>(7));
    QCOMPARE(reader->number(QStringLiteral("ratio")), std::optional(0.5));
    QCOMPARE(reader->stringList(QStringLiteral("list")),
             std::optional(QStringList({QStringLiteral("a"), QStringLiteral("日本")})));
    QVERIFY(!reader->contains(QStringLiteral("gone")));

    QVERIFY(writer->clear());
    reader->reload();
    QVERIFY(reader->keys().isEmpty());
}

void TestPreferences::mistypedReadsGiveNothing()
{
    auto preferences = Preferences::inMemory();
    // The text "1" looks like a number, yet the typed reads below do not convert it.
    preferences->setString(QStringLiteral("text"), QStringLiteral("1"));
    preferences->setNumber(QStringLiteral("real"), 1.5);
    // One entry that is not a string makes the whole list unreadable as a string list; it is not
    // cut down to just "a".
    preferences->setValue(QStringLiteral("mixed"), Json::array({"a", 1}));
    QCOMPARE(preferences->integer(QStringLiteral("text")), std::nullopt);
    QCOMPARE(preferences->boolean(QStringLiteral("text")), std::nullopt);
    // 1.5 has no exact integer value, so the read gives nothing instead of rounding it to 1 or 2.
    QCOMPARE(preferences->integer(QStringLiteral("real")), std::nullopt);
    QCOMPARE(preferences->string(QStringLiteral("real")), std::nullopt);
    QCOMPARE(preferences->stringList(QStringLiteral("mixed")), std::nullopt);
    QCOMPARE(preferences->string(QStringLiteral("absent")), std::nullopt);
    QVERIFY(preferences->value(QStringLiteral("absent")).is_null());
}

void TestPreferences::failedWriteKeepsPreviousFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    auto preferences = Preferences::open(path);
    QVERIFY(preferences->setString(QStringLiteral("appearance.theme"), QStringLiteral("light")));
    const QByteArray before = readFile(path);

    {
        // The limit leaves room for the old content and 16 bytes more, far below the 4096
        // characters of the new value, so this write has to fail. The inner scope lifts the limit
        // again before the checks.
        FileSizeLimit limit(before.size() + 16);
        QVERIFY(!preferences->setString(QStringLiteral("big"), QString(4096, QLatin1Char('x'))));
    }
    // The value is still held for this run, and the file is whole and unchanged.
    QVERIFY(preferences->contains(QStringLiteral("big")));
    QCOMPARE(readFile(path), before);
    // A failed write must not leave a second, half-written file beside the real one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             QStringList{QStringLiteral("preferences.json")});
    // Reloading puts the file's state in place of the one in memory, so the value that never
    // reached the file is lost here.
    preferences->reload();
    QCOMPARE(preferences->string(QStringLiteral("appearance.theme")),
             std::optional(QStringLiteral("light")));
    QVERIFY(!preferences->contains(QStringLiteral("big")));

    // Once writing works again, the next change writes everything.
    QVERIFY(preferences->setString(QStringLiteral("after"), QStringLiteral("ok")));
    QCOMPARE(Preferences::open(path)->string(QStringLiteral("after")),
             std::optional(QStringLiteral("ok")));
}

void TestPreferences::equalValueWritesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    auto preferences = Preferences::open(path);
    QVERIFY(preferences->setString(QStringLiteral("poll"), QStringLiteral("same")));
    // The file is removed as a probe: a write of any kind would create it again.
    QVERIFY(QFile::remove(path));
    // No write brings the removed file back.
    QVERIFY(preferences->setString(QStringLiteral("poll"), QStringLiteral("same")));
    QVERIFY(!QFile::exists(path));

    {
        FileSizeLimit limit(0);
        // The call reports failure, but the object now holds "other". The next call with "other"
        // thus meets an equal value in memory and must write all the same, as the file never got
        // it.
        QVERIFY(!preferences->setString(QStringLiteral("poll"), QStringLiteral("other")));
    }
    // After a failed write the same value is written again, not taken as stored.
    QVERIFY(preferences->setString(QStringLiteral("poll"), QStringLiteral("other")));
    QCOMPARE(Preferences::open(path)->string(QStringLiteral("poll")),
             std::optional(QStringLiteral("other")));
}

void TestPreferences::unreadableFileStartsEmpty()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    // The first content is not JSON at all; the second is valid JSON, but its root is an array and
    // not an object. Both must open as an empty store that can be written to.
    for (const QByteArray &content : {QByteArray("{broken"), QByteArray("[1,2]")}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        auto preferences = Preferences::open(path);
        QVERIFY(preferences->keys().isEmpty());
        QVERIFY(preferences->setBoolean(QStringLiteral("ok"), true));
        QCOMPARE(Preferences::open(path)->boolean(QStringLiteral("ok")), std::optional(true));
    }
}

void TestPreferences::deeplyNestedFileStartsEmpty_data()
{
    // The depth counts the outermost object too.
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("readable");

    QTest::newRow("200000 objects") << 200000 << false;
    QTest::newRow("100 objects") << 100 << true;
}

// A file nested too deeply is unreadable like a broken one; writing the next value replaces
// it instead of recursing through it.
void TestPreferences::deeplyNestedFileStartsEmpty()
{
    QFETCH(int, depth);
    QFETCH(bool, readable);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // For a depth of 3 this builds {"deep":{"a":{"a":1}}}: one opening with "deep", two with "a",
    // and three closing braces.
    file.write("{\"deep\":" + QByteArray("{\"a\":").repeated(depth - 1) + "1" +
               QByteArray(depth, '}'));
    file.close();

    auto preferences = Preferences::open(path);
    QCOMPARE(preferences->keys(), readable ? QStringList{QStringLiteral("deep")} : QStringList());
    QVERIFY(preferences->setBoolean(QStringLiteral("ok"), true));
    QCOMPARE(Preferences::open(path)->boolean(QStringLiteral("ok")), std::optional(true));
    // Opened once more after the write: the shallow file keeps "deep" beside the new key, while
    // the deep one has been replaced.
    QCOMPARE(Preferences::open(path)->keys().contains(QStringLiteral("deep")), readable);
}

void TestPreferences::inMemoryStore()
{
    auto preferences = Preferences::inMemory();
    QVERIFY(preferences->setString(QStringLiteral("a.b"), QStringLiteral("c")));
    QCOMPARE(preferences->string(QStringLiteral("a.b")), std::optional(QStringLiteral("c")));
    QVERIFY(preferences->filePath().isEmpty());
    // With no file behind it, reloading must leave the values alone and not empty the store.
    preferences->reload();
    QCOMPARE(preferences->keys(), QStringList{QStringLiteral("a.b")});
}

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
