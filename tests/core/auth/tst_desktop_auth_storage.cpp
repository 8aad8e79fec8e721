/*
 * Checks how DesktopAuthStorage keeps a sign-in session as one text in a secure store and moves an
 * older copy out of the preferences. Tests seed both places directly, drive the storage through
 * its tasks, and compare the answers with what the two places then hold. The secure store's log,
 * write delay and failure switches show whether reads and writes keep the order in which they were
 * asked for. The storage is initialized before other calls, because that step migrates the old
 * entry and settles whether this run reads the store. The last test covers a separate store that
 * keeps one organisation id in the preferences.
 */
#include "core/auth/desktop_auth_storage.h"
#include "core/auth/in_memory_secure_store.h"
#include "core/auth/shared_preferences_auth_org_store.h"
#include "core/preferences.h"

#include "support/await_task.h"
#include "support/debug_print_capture.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// The legacy key is built from the first label of the host, so this URL gives "sb-abcd-auth-token"
// and the next one "sb-qa-auth-token".
const QString kProdUrl = QStringLiteral("https://abcd.auth.invalid");
const QString kQaUrl = QStringLiteral("https://qa.auth.invalid");

// One storage over its own secure store and preferences, as the adapter makes it.
struct Storage
{
    // The names come from the same static functions the storage offers, so a test can look up an
    // entry without asking the storage under test.
    explicit Storage(const QString &url = kProdUrl)
        : item(DesktopAuthStorage::itemName(url))
        , legacyKey(DesktopAuthStorage::legacyKey(url))
        , storage(url, secure, *preferences)
    {}

    std::optional<QString> storedItem() const { return secure.value(item); }
    std::optional<QString> legacy() const { return preferences->string(legacyKey); }
    // Seeds the item and the legacy entry; a null text leaves one absent.
    void seed(const QString &itemValue, const QString &legacyValue)
    {
        // Tests for null, not for empty: QString() skips the entry, while a non-null empty text
        // would still be stored.
        if (!itemValue.isNull())
            secure.setValue(item, itemValue);
        if (!legacyValue.isNull())
            preferences->setString(legacyKey, legacyValue);
    }

    // Members are built in this order. The storage comes last because it is handed the secure
    // store and the preferences, which must exist before it and be destroyed after it.
    InMemorySecureStore secure;
    std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    QString item;
    QString legacyKey;
    DesktopAuthStorage storage;
};

// Turns the null QString of a data row into "no value", so that one column can say both what is
// stored and that nothing is. An empty but non-null text stays a value.
std::optional<QString> optionalOf(const QString &text)
{
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

// Drops just the entries that start with "read ", so removals and failed writes stay in the result
// and count as writes. Order is kept.
QStringList writesIn(const QStringList &log)
{
    QStringList writes;
    for (const QString &entry : log) {
        if (!entry.startsWith(QLatin1String("read ")))
            writes.append(entry);
    }
    return writes;
}

// Lets a data row name its operation: "remove" deletes the session, and any other text is itself
// persisted as the session. This is a plain function, not a coroutine, so it passes on the
// storage's own task and the operation starts during the call.
QCoro::Task<> runOperation(DesktopAuthStorage &storage, const QString &operation)
{
    if (operation == QLatin1String("remove"))
        return storage.removePersistedSession();
    return storage.persistSession(operation);
}

} // namespace

class TestDesktopAuthStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row, so the two names have to stay in step.
    void namesFollowTheUrl_data();
    void namesFollowTheUrl();
    void twoUrlsUseTwoItems();

    void initializeMigrates_data();
    void initializeMigrates();
    void failedMigrationKeepsLegacyEntry();
    void readFailureAtInitializeStartsSignedOut_data();
    void readFailureAtInitializeStartsSignedOut();
    void laterReadFailureReachesCaller();

    void readRightAfterPersistSeesNewSession_data();
    void readRightAfterPersistSeesNewSession();
    void failedWriteDoesNotBlockLaterWrites_data();
    void failedWriteDoesNotBlockLaterWrites();
    void removePersistedSessionRemovesItemAndLegacy_data();
    void removePersistedSessionRemovesItemAndLegacy();

    void orgStoreKeepsOneText_data();
    void orgStoreKeepsOneText();
};

void TestDesktopAuthStorage::namesFollowTheUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("legacyKey");

    // The expected names are written out instead of computed. A change in how they are derived
    // would leave sessions already stored under the old names unfound, and it fails here.
    QTest::newRow("hosted project")
        << kProdUrl
        << QStringLiteral(
               "kestrin.auth.daab680178388eaa06b402a21eb066e03502ab8b496f232bb30ca82267ddc99d")
        << QStringLiteral("sb-abcd-auth-token");
    QTest::newRow("qa")
        << kQaUrl
        << QStringLiteral(
               "kestrin.auth.132cc5a5173a0c807e998664fb6db1810870175a2b3319393d7c8e3bf1509afa")
        << QStringLiteral("sb-qa-auth-token");
    QTest::newRow("local service")
        << QStringLiteral("http://127.0.0.1:54321")
        << QStringLiteral(
               "kestrin.auth.a43416c82b48dcd84545dfdc0b67a747c2ff40b46d238dcfd3083ec3b7a4a50a")
        << QStringLiteral("sb-127-auth-token");
}

void TestDesktopAuthStorage::namesFollowTheUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, item);
    QFETCH(QString, legacyKey);

    QCOMPARE(DesktopAuthStorage::itemName(url), item);
    QCOMPARE(DesktopAuthStorage::legacyKey(url), legacyKey);
}

// Two storages share one secure store and one preferences object, so the names derived from their
// URLs are all that keeps their sessions apart.
void TestDesktopAuthStorage::twoUrlsUseTwoItems()
{
    InMemorySecureStore secure;
    auto preferences = Preferences::inMemory();
    DesktopAuthStorage prod(kProdUrl, secure, *preferences);
    DesktopAuthStorage qa(kQaUrl, secure, *preferences);
    awaitTask(prod.initialize());
    awaitTask(qa.initialize());

    awaitTask(prod.persistSession(QStringLiteral(R"({"access_token":"prod"})")));
    awaitTask(qa.persistSession(QStringLiteral(R"({"access_token":"qa"})")));
    QCOMPARE(awaitTask(prod.accessToken()),
             std::optional(QStringLiteral(R"({"access_token":"prod"})")));
    QCOMPARE(awaitTask(qa.accessToken()),
             std::optional(QStringLiteral(R"({"access_token":"qa"})")));

    // Signing out of one URL must leave the other's session readable and its item in place.
    awaitTask(qa.removePersistedSession());
    QVERIFY(!awaitTask(qa.hasAccessToken()));
    QVERIFY(awaitTask(prod.hasAccessToken()));
    QVERIFY(secure.contains(DesktopAuthStorage::itemName(kProdUrl)));
}

void TestDesktopAuthStorage::initializeMigrates_data()
{
    // A null storedItem or legacy leaves that place empty before the start. A null expected means
    // that no session is found afterwards.
    QTest::addColumn<QString>("storedItem");
    QTest::addColumn<QString>("legacy");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("writes");

    const QString keychain = QStringLiteral(R"({"access_token":"keychain"})");
    const QString legacy = QStringLiteral(R"({"access_token":"legacy"})");
    const QString item = DesktopAuthStorage::itemName(kProdUrl);

    // The move is exactly one write, logged as "write", the item name and the text. Any further
    // write would make the lists differ.
    QTest::newRow("legacy only moves into the item")
        << QString() << legacy << legacy
        << QStringList{QStringLiteral("write %1 %2").arg(item, legacy)};
    // The legacy text is dropped without being written anywhere, since the item already holds the
    // session to keep.
    QTest::newRow("both: the item wins") << keychain << legacy << keychain << QStringList();
    QTest::newRow("item only") << keychain << QString() << keychain << QStringList();
    QTest::newRow("neither") << QString() << QString() << QString() << QStringList();
}

void TestDesktopAuthStorage::initializeMigrates()
{
    QFETCH(QString, storedItem);
    QFETCH(QString, legacy);
    QFETCH(QString, expected);
    QFETCH(QStringList, writes);
    Storage s;
    // Seeding must come before initialize(), which is where the migration happens. It leaves no
    // write in the log, which is why the item-only row can expect an empty list.
    s.seed(storedItem, legacy);

    awaitTask(s.storage.initialize());

    QCOMPARE(s.storedItem(), optionalOf(expected));
    // Holds in all four rows: after a successful start the legacy entry is gone, whether it was
    // moved, passed over or never there.
    QVERIFY(!s.preferences->contains(s.legacyKey));
    QCOMPARE(writesIn(s.secure.log()), writes);
    QCOMPARE(awaitTask(s.storage.accessToken()), optionalOf(expected));
    QCOMPARE(awaitTask(s.storage.hasAccessToken()), !expected.isNull());
}

// The legacy entry may be removed only after the item has been written. With the opposite order, a
// failing write would lose the session for good.
void TestDesktopAuthStorage::failedMigrationKeepsLegacyEntry()
{
    Storage s;
    s.seed(QString(), QStringLiteral("legacy"));
    s.secure.setWritesFail(true);

    // A failed write is passed on to the caller of initialize(), unlike a failed read, which
    // readFailureAtInitializeStartsSignedOut shows being absorbed.
    QVERIFY_THROWS_EXCEPTION(SecureStoreException, awaitTask(s.storage.initialize()));

    // Nothing is lost: the next start tries the move again.
    QCOMPARE(s.legacy(), std::optional(QStringLiteral("legacy")));
    QCOMPARE(s.storedItem(), std::nullopt);
}

void TestDesktopAuthStorage::readFailureAtInitializeStartsSignedOut_data()
{
    QTest::addColumn<QString>("storedItem");
    QTest::addColumn<QString>("legacy");

    QTest::newRow("item") << QStringLiteral("kept") << QString();
    QTest::newRow("item and legacy entry") << QStringLiteral("kept") << QStringLiteral("old");
    // Not migrated either: the item it would overwrite could not be looked at.
    QTest::newRow("legacy entry only") << QString() << QStringLiteral("old");
    QTest::newRow("nothing") << QString() << QString();
}

// A read that fails during initialize() does not throw. It prints one line, leaves both stored
// texts alone and makes the storage answer "no session" until a new one is persisted.
void TestDesktopAuthStorage::readFailureAtInitializeStartsSignedOut()
{
    QFETCH(QString, storedItem);
    QFETCH(QString, legacy);
    DebugPrintCapture printed;
    Storage s;
    s.seed(storedItem, legacy);
    s.secure.setReadsFail(true);

    awaitTask(s.storage.initialize());
    // Even once the collection answers, this run stays signed out without asking again.
    s.secure.setReadsFail(false);

    QCOMPARE(awaitTask(s.storage.accessToken()), std::nullopt);
    QVERIFY(!awaitTask(s.storage.hasAccessToken()));
    // The single entry is the failed read made by initialize(). Neither accessToken() nor
    // hasAccessToken() added another, so they answered without turning to the store.
    QCOMPARE(s.secure.log(), QStringList{QStringLiteral("read %1 failed").arg(s.item)});
    QCOMPARE(s.storedItem(), optionalOf(storedItem));
    QCOMPARE(s.legacy(), optionalOf(legacy));
    QCOMPARE(printed.lines().size(), 1);

    // A sign-in in this run stores its session as usual.
    awaitTask(s.storage.persistSession(QStringLiteral("fresh")));
    QCOMPARE(awaitTask(s.storage.accessToken()), std::optional(QStringLiteral("fresh")));
    // Persisting also clears the legacy entry that initialize() had left behind. Otherwise a later
    // start could find the old session there.
    QCOMPARE(s.legacy(), std::nullopt);
}

void TestDesktopAuthStorage::laterReadFailureReachesCaller()
{
    Storage s;
    s.seed(QStringLiteral("kept"), QString());
    awaitTask(s.storage.initialize());
    // Switched on only after a successful initialize(). From then on a read failure is thrown to
    // the caller and not reported as signed out, and the stored item is kept.
    s.secure.setReadsFail(true);

    QVERIFY_THROWS_EXCEPTION(SecureStoreException, awaitTask(s.storage.accessToken()));
    QVERIFY_THROWS_EXCEPTION(SecureStoreException, awaitTask(s.storage.hasAccessToken()));
    QCOMPARE(s.storedItem(), std::optional(QStringLiteral("kept")));
}

void TestDesktopAuthStorage::readRightAfterPersistSeesNewSession_data()
{
    QTest::addColumn<int>("writeDelayMs");
    QTest::addColumn<QString>("previous");

    QTest::newRow("first session, immediate store") << 0 << QString();
    QTest::newRow("first session, slow store") << 30 << QString();
    QTest::newRow("replaced session, slow store") << 30 << QStringLiteral("old");
}

// A read asked for while a write is still running has to wait for it and return the new text, not
// the previous one.
void TestDesktopAuthStorage::readRightAfterPersistSeesNewSession()
{
    QFETCH(int, writeDelayMs);
    QFETCH(QString, previous);
    Storage s;
    // When previous is null, initialize() moves "legacy" into the item, so a read that overtook
    // the write would return that text.
    s.seed(previous, QStringLiteral("legacy"));
    awaitTask(s.storage.initialize());
    // Clears what initialize() logged, so that the exact comparison below sees just the write and
    // the read of this test.
    s.secure.clearLog();
    s.secure.setWriteDelay(std::chrono::milliseconds(writeDelayMs));
    const QString session = QStringLiteral(R"({"access_token":"new","refresh_token":"r"})");

    // QCoro tasks start when they are called, so both operations are under way before either is
    // awaited.
    QCoro::Task<> persisting = s.storage.persistSession(session);
    QCoro::Task<std::optional<QString>> reading = s.storage.accessToken();

    // The read is awaited first on purpose: it has to wait for the write by itself, without help
    // from the order of the awaits.
    QCOMPARE(awaitTask(std::move(reading)), std::optional(session));
    awaitTask(std::move(persisting));
    // The write entry stands before the read entry even with the 30 ms delay, which shows that the
    // read was held back until the write was done.
    QCOMPARE(s.secure.log(),
             QStringList({QStringLiteral("write %1 %2").arg(s.item, session),
                          QStringLiteral("read %1").arg(s.item)}));
    QCOMPARE(s.legacy(), std::nullopt);
}

void TestDesktopAuthStorage::failedWriteDoesNotBlockLaterWrites_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("expected");

    QTest::newRow("failed persist, then persist")
        << QStringLiteral("A") << QStringLiteral("B") << QStringLiteral("B");
    QTest::newRow("failed remove, then persist")
        << QStringLiteral("remove") << QStringLiteral("B") << QStringLiteral("B");
    QTest::newRow("failed persist, then remove")
        << QStringLiteral("A") << QStringLiteral("remove") << QString();
}

void TestDesktopAuthStorage::failedWriteDoesNotBlockLaterWrites()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, expected);
    Storage s;
    s.seed(QStringLiteral("stored"), QString());
    awaitTask(s.storage.initialize());
    // Set after initialize(), so the delay slows just the two writes under test and leaves a gap
    // in which the second is asked for.
    s.secure.setWriteDelay(20ms);

    // The first write is running (and will fail) while the second is asked for.
    s.secure.setWritesFail(true);
    // The failure switch has to take effect as the write starts, because it is turned off again
    // right after this call, long before the 20 ms are over.
    QCoro::Task<> failing = runOperation(s.storage, first);
    s.secure.setWritesFail(false);
    QCoro::Task<> later = runOperation(s.storage, second);
    QCoro::Task<std::optional<QString>> reading = s.storage.accessToken();

    // The failure belongs to the task of the first operation alone. The later write and the read
    // must end normally although they were queued behind it.
    QVERIFY_THROWS_EXCEPTION(SecureStoreException, awaitTask(std::move(failing)));
    awaitTask(std::move(later));
    QCOMPARE(awaitTask(std::move(reading)), optionalOf(expected));
    QCOMPARE(s.storedItem(), optionalOf(expected));
    const QStringList writes = writesIn(s.secure.log());
    // Exactly two writes: the failed one first, then the good one. A repeated first write or a
    // skipped second one would change the count.
    QCOMPARE(writes.size(), 2);
    QVERIFY2(writes.first().endsWith(QLatin1String(" failed")), qPrintable(writes.join(u'|')));
    QVERIFY2(!writes.last().endsWith(QLatin1String(" failed")), qPrintable(writes.join(u'|')));
}

void TestDesktopAuthStorage::removePersistedSessionRemovesItemAndLegacy_data()
{
    QTest::addColumn<bool>("pendingPersist");

    QTest::newRow("stored session") << false;
    // The removal waits for the persist asked for before it, so nothing is left behind.
    QTest::newRow("right after a pending persist") << true;
}

void TestDesktopAuthStorage::removePersistedSessionRemovesItemAndLegacy()
{
    QFETCH(bool, pendingPersist);
    Storage s;
    // Runs before seeding, because initialize() would clear the legacy entry and leave the removal
    // nothing to do there.
    awaitTask(s.storage.initialize());
    s.seed(QStringLiteral("stored"), QStringLiteral("legacy"));
    s.secure.setWriteDelay(20ms);

    std::optional<QCoro::Task<>> persisting;
    if (pendingPersist)
        persisting.emplace(s.storage.persistSession(QStringLiteral("newer")));
    // Awaited before the pending persist, so the result depends on the order in which the two were
    // asked for, not on the order of the awaits.
    awaitTask(s.storage.removePersistedSession());
    if (persisting)
        awaitTask(std::move(*persisting));

    QCOMPARE(s.storedItem(), std::nullopt);
    QCOMPARE(s.legacy(), std::nullopt);
    QCOMPARE(awaitTask(s.storage.accessToken()), std::nullopt);
    QVERIFY(!awaitTask(s.storage.hasAccessToken()));
}

void TestDesktopAuthStorage::orgStoreKeepsOneText_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing stored") << QByteArray() << QString();
    QTest::newRow("an organisation id")
        << QByteArrayLiteral(R"("org-1")") << QStringLiteral("org-1");
    // Valid JSON of another type reads as no value. The number is not turned into the text "42".
    QTest::newRow("not a text") << QByteArrayLiteral("42") << QString();
}

void TestDesktopAuthStorage::orgStoreKeepsOneText()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, expected);
    auto preferences = Preferences::inMemory();
    // Writes straight to the key, past the store under test, which pins the key name as well. The
    // parsed result is used unchecked, so each non-empty row has to hold valid JSON.
    if (!stored.isEmpty())
        preferences->setValue(QStringLiteral("auth.current_org_id"), *parseJson(stored));
    SharedPreferencesAuthOrgStore store(*preferences);

    QCOMPARE(store.readString(), optionalOf(expected));

    QVERIFY(store.writeString(QStringLiteral("org-2")));
    QCOMPARE(store.readString(), std::optional(QStringLiteral("org-2")));
    // Writing replaces whatever was there, the number 42 included, and adds no second key.
    QCOMPARE(preferences->keys(), QStringList{QStringLiteral("auth.current_org_id")});

    QVERIFY(store.removeString());
    QCOMPARE(store.readString(), std::nullopt);
    QVERIFY(preferences->keys().isEmpty());
}

// Runs the tests under a QCoreApplication, without a GUI. The .moc file has to be included because
// the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestDesktopAuthStorage)
#include "tst_desktop_auth_storage.moc"
