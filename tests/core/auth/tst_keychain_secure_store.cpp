/*
 * Checks the keychain-backed store against a secret service running as a separate process. The
 * mode read in initTestCase() splits the tests in two: with a keyring they write through one store
 * and read back through the same or a second one, and without a keyring one test checks the
 * fallback that holds values in memory. Store calls are tasks that awaitTask() runs to their end,
 * so the steps of a test happen strictly in order. Keys carry the test function's name, which
 * keeps tests apart inside the one keyring they share.
 */
#include "core/auth/keychain_secure_store.h"

#include "support/await_task.h"
#include "support/debug_print_capture.h"

#include <QElapsedTimer>
#include <QTest>

#include <csignal>

using namespace std::chrono_literals;

namespace {

// Stops a process for as long as it lives.
class StoppedProcess
{
public:
    explicit StoppedProcess(pid_t pid) : m_pid(pid) { ::kill(m_pid, SIGSTOP); }
    // A failing QVERIFY returns from the test function early. Resuming in the destructor covers
    // that path too; otherwise the daemon would stay stopped and the tests after it would hang or
    // time out.
    ~StoppedProcess() { ::kill(m_pid, SIGCONT); }
    // A copy would resume the process when the first of the two objects died, while the other
    // still counted on it being stopped.
    StoppedProcess(const StoppedProcess &) = delete;
    StoppedProcess &operator=(const StoppedProcess &) = delete;

private:
    pid_t m_pid;
};

} // namespace

// Runs against the real secret service that run_with_keyring.sh starts; it says through
// KESTRIN_TEST_SECRET_SERVICE whether a keyring is there ("keyring") or none at all ("none").
class TestKeychainSecureStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void writeReadOverwriteRemove_data();
    void writeReadOverwriteRemove();
    void missingKeyReadsAsNone();
    void itemsAreKeptPerServiceAndKey();
    void readThatRunsOutOfTimeFails();

    void withoutSecretServiceValuesStayInMemory();

private:
    bool hasKeyring() const { return m_mode == QByteArrayLiteral("keyring"); }
    QString uniqueKey(const QString &name) const;

    QByteArray m_mode;
};

void TestKeychainSecureStore::initTestCase()
{
    // An unset variable reads as an empty array. A QSKIP in initTestCase() skips the whole class,
    // so the other tests can rely on a non-empty mode.
    m_mode = qgetenv("KESTRIN_TEST_SECRET_SERVICE");
    if (m_mode.isEmpty())
        QSKIP("needs the private secret service of run_with_keyring.sh");
}

QString TestKeychainSecureStore::uniqueKey(const QString &name) const
{
    // The key for "slow" in readThatRunsOutOfTimeFails is
    // "kestrin.test.readThatRunsOutOfTimeFails.slow". Both values go in with one arg() call, so a
    // percent sign in name is not taken for a placeholder.
    return QStringLiteral("kestrin.test.%1.%2")
        .arg(QString::fromLatin1(QTest::currentTestFunction()), name);
}

void TestKeychainSecureStore::writeReadOverwriteRemove_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("session json")
        << QStringLiteral(
               R"({"access_token":"a.b.c","refresh_token":"r1","expires_at":1700000000})")
        << QStringLiteral(R"({"access_token":"d.e.f","refresh_token":"r2"})");
    QTest::newRow("non-ascii") << QStringLiteral("{\"name\":\"张伟 Zoë\"}")
                               << QStringLiteral("{\"name\":\"\U0001F511\"}");
    // Overwriting 20000 characters with a single one shows up any tail left over from the longer
    // value.
    QTest::newRow("long then short") << QString(20000, QLatin1Char('x')) << QStringLiteral("y");
}

void TestKeychainSecureStore::writeReadOverwriteRemove()
{
    if (!hasKeyring())
        QSKIP("needs a keyring");
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Created before the store so that it also catches output from the store's constructor. The
    // last check of the test expects no line at all.
    DebugPrintCapture printed;
    KeychainSecureStore store;
    const QString key = uniqueKey(QString::fromLatin1(QTest::currentDataTag()));

    awaitTask(store.write(key, first));
    QCOMPARE(awaitTask(store.read(key)), std::optional(first));

    awaitTask(store.write(key, second));
    QCOMPARE(awaitTask(store.read(key)), std::optional(second));
    // A later run (another store) finds what this one wrote.
    KeychainSecureStore nextRun;
    QCOMPARE(awaitTask(nextRun.read(key)), std::optional(second));

    awaitTask(store.remove(key));
    QCOMPARE(awaitTask(store.read(key)), std::nullopt);
    // The key is already gone here. Removing it again must end without an exception, which would
    // fail the test.
    awaitTask(store.remove(key));

    QVERIFY(!store.isInMemory());
    QCOMPARE(printed.lines(), QStringList());
}

void TestKeychainSecureStore::missingKeyReadsAsNone()
{
    if (!hasKeyring())
        QSKIP("needs a keyring");
    KeychainSecureStore store;
    QCOMPARE(awaitTask(store.read(uniqueKey(QStringLiteral("never-written")))), std::nullopt);
    QVERIFY(!store.isInMemory());
}

void TestKeychainSecureStore::itemsAreKeptPerServiceAndKey()
{
    if (!hasKeyring())
        QSKIP("needs a keyring");
    KeychainSecureStore store;
    KeychainSecureStore otherService(QStringLiteral("kestrin-other"));
    const QString qa = uniqueKey(QStringLiteral("qa"));
    const QString prod = uniqueKey(QStringLiteral("prod"));

    awaitTask(store.write(qa, QStringLiteral("qa session")));
    awaitTask(store.write(prod, QStringLiteral("prod session")));

    QCOMPARE(awaitTask(store.read(qa)), std::optional(QStringLiteral("qa session")));
    QCOMPARE(awaitTask(store.read(prod)), std::optional(QStringLiteral("prod session")));
    QCOMPARE(awaitTask(otherService.read(qa)), std::nullopt);
    // Same key, other service: this removal must leave the first store's item alone, as the next
    // read confirms.
    awaitTask(otherService.remove(qa));
    QCOMPARE(awaitTask(store.read(qa)), std::optional(QStringLiteral("qa session")));
}

void TestKeychainSecureStore::readThatRunsOutOfTimeFails()
{
    if (!hasKeyring())
        QSKIP("needs a keyring");
    // A missing or non-numeric variable gives 0. kill() with 0 signals the caller's whole process
    // group, so the check below keeps the test from stopping itself.
    const pid_t daemon = qEnvironmentVariableIntValue("KESTRIN_TEST_KEYRING_PID");
    QVERIFY2(daemon > 0, "run_with_keyring.sh gives the keyring daemon's process id");
    KeychainSecureStore store;
    const QString key = uniqueKey(QStringLiteral("slow"));
    // Has to be written while the daemon still runs, since the read after the pause needs an item
    // to find.
    awaitTask(store.write(key, QStringLiteral("kept")));

    store.setReadTimeout(300ms);
    {
        // A stopped daemon answers nothing, like one waiting on an unlock prompt.
        const StoppedProcess stopped(daemon);
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(SecureStoreException, awaitTask(store.read(key)));
        // Ten times the 300 ms limit: loose enough for a slow machine, yet it fails if the read
        // ignores the limit and waits on.
        QVERIFY(clock.elapsed() < 3000);
    }

    // The abandoned job finishes (and deletes itself) once the daemon answers; the item is
    // intact and the store keeps working.
    store.setReadTimeout(KeychainSecureStore::kDefaultReadTimeout);
    QCOMPARE(awaitTask(store.read(key)), std::optional(QStringLiteral("kept")));
    QVERIFY(!store.isInMemory());
}

void TestKeychainSecureStore::withoutSecretServiceValuesStayInMemory()
{
    if (hasKeyring())
        QSKIP("runs without a secret service (run_with_keyring.sh --without-secret-service)");
    DebugPrintCapture printed;
    KeychainSecureStore store;
    const QString key = uniqueKey(QStringLiteral("session"));

    QCOMPARE(awaitTask(store.read(key)), std::nullopt);
    // Asked only after the first read, because the store is expected to have found out by then
    // that no service answers.
    QVERIFY(store.isInMemory());
    QCOMPARE(printed.lines().size(), 1);

    awaitTask(store.write(key, QStringLiteral("this run only")));
    QCOMPARE(awaitTask(store.read(key)), std::optional(QStringLiteral("this run only")));
    awaitTask(store.remove(key));
    QCOMPARE(awaitTask(store.read(key)), std::nullopt);
    // Still the one line from the first read: the notice comes once per store, not with each of
    // the later calls.
    QCOMPARE(printed.lines().size(), 1);
}

QTEST_GUILESS_MAIN(TestKeychainSecureStore)
#include "tst_keychain_secure_store.moc"
