/*
 * Drives a SettingsCacheState through loading and clearing, with hand-operated gates answering for
 * the two caches, and checks its size formatting separately. The state tests build a Caches set,
 * start load() or clear() and keep the task, then look at the state while the gates are still
 * closed. They release the gates with a size or a failure and pass the task to awaitTask before
 * checking the outcome. Since a test decides when a gate opens, the order of the release calls is
 * part of what is tested.
 */
#include "core/strings/app_strings.h"
#include "shell/settings_cache_state.h"

#include "cache_gate.h"
#include "support/await_task.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One gate per operation and cache, so a test can hold back, answer or fail any of the four
// separately. The gates are shared because the lambdas from access() hold their own pointers: the
// test and the state then work on the same counters and releases.
struct Caches
{
    std::shared_ptr<CacheGate> imagesSize = std::make_shared<CacheGate>();
    std::shared_ptr<CacheGate> mediaSize = std::make_shared<CacheGate>();
    std::shared_ptr<CacheGate> imagesClear = std::make_shared<CacheGate>();
    std::shared_ptr<CacheGate> mediaClear = std::make_shared<CacheGate>();

    SettingsCacheAccess access() const
    {
        SettingsCacheAccess access;
        access.sizes = {[gate = imagesSize] { return CacheGate::size(gate); },
                        [gate = mediaSize] {
                            return CacheGate::size(gate);
                        }};
        access.clears = {[gate = imagesClear] { return CacheGate::clear(gate); },
                         [gate = mediaClear] {
                             return CacheGate::clear(gate);
                         }};
        return access;
    }
};

} // namespace

class TestSettingsCacheState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatsSizes_data();
    void formatsSizes();
    void addsBothCachesAndAsksThemTogether();
    void clearingDropsALateSize();
    void failedSizeShowsUnavailable();
    void failedClearingKeepsNoSize();
};

void TestSettingsCacheState::formatsSizes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << u"0 B"_s;
    QTest::newRow("bytes") << qint64(500) << u"500 B"_s;
    QTest::newRow("last byte count") << qint64(1023) << u"1023 B"_s;
    QTest::newRow("one kilobyte") << qint64(1024) << u"1.0 KB"_s;
    QTest::newRow("one and a half") << qint64(1536) << u"1.5 KB"_s;
    // 10239 / 1024 is 9.999, which still counts as below ten, so one decimal is kept and rounding
    // turns it into 10.0. One byte more makes it exactly 10 and the decimal goes.
    QTest::newRow("just below ten") << qint64(10239) << u"10.0 KB"_s;
    QTest::newRow("ten without decimals") << qint64(10240) << u"10 KB"_s;
    // The unit is picked before rounding: 1023.999 KB stays in KB and rounds to 1024 instead of
    // becoming 1.0 MB.
    QTest::newRow("below a megabyte") << qint64(1048575) << u"1024 KB"_s;
    QTest::newRow("one megabyte") << qint64(1048576) << u"1.0 MB"_s;
    // The leading qint64 makes the whole product 64-bit; 5368709120 would not fit in an int.
    QTest::newRow("gigabytes") << qint64(5) * 1024 * 1024 * 1024 << u"5.0 GB"_s;
    QTest::newRow("terabytes stay terabytes")
        << qint64(2048) * 1024 * 1024 * 1024 * 1024 << u"2048 TB"_s;
}

void TestSettingsCacheState::formatsSizes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(SettingsCacheState::formatCacheSize(bytes), text);
}

void TestSettingsCacheState::addsBothCachesAndAsksThemTogether()
{
    Caches caches;
    SettingsCacheState state(caches.access());
    const AppStrings &english = AppStrings::english();
    // A new state already counts as loading, before load() is called.
    QVERIFY(state.isLoading());
    QCoro::Task<> loading = state.load();
    // Both run before either answers.
    QCOMPARE(caches.imagesSize->started, 1);
    QCOMPARE(caches.mediaSize->started, 1);
    QCOMPARE(state.subtitle(english),
             u"Calculating cache usage, including incomplete downloads…"_s);
    // Answered in the opposite order to the access lists. The total is 512 + 1024 = 1536 bytes,
    // which is 1.5 KB.
    caches.mediaSize->release(1024);
    caches.imagesSize->release(512);
    awaitTask(std::move(loading));
    QCOMPARE(state.size(), std::optional<qint64>(1536));
    QVERIFY(!state.isLoading());
    QCOMPARE(state.subtitle(english), u"Images, thumbnails and downloaded media · 1.5 KB"_s);
    QCOMPARE(state.subtitle(AppStrings::chinese()), u"图片、缩略图与下载媒体 · 1.5 KB"_s);
}

void TestSettingsCacheState::clearingDropsALateSize()
{
    Caches caches;
    SettingsCacheState state(caches.access());
    QCoro::Task<> loading = state.load();
    // Started while both size gates are still closed, so the state has to leave loading for
    // clearing at once.
    QCoro::Task<bool> clearing = state.clear();
    QVERIFY(state.isClearing());
    QVERIFY(!state.isLoading());
    QCOMPARE(state.subtitle(AppStrings::english()), u"Clearing cache…"_s);
    // If these late answers were accepted, the size would read 8192 in the middle of the clearing.
    caches.imagesSize->release(4096);
    caches.mediaSize->release(4096);
    awaitTask(std::move(loading));
    // The computation's result came after the clearing started: dropped.
    QCOMPARE(state.size(), std::nullopt);
    QVERIFY(state.isClearing());
    caches.imagesClear->release(0);
    caches.mediaClear->release(0);
    QVERIFY(awaitTask(std::move(clearing)));
    // Zero is a known size, unlike the empty optional above, so the subtitle prints 0 B.
    QCOMPARE(state.size(), std::optional<qint64>(0));
    QCOMPARE(state.subtitle(AppStrings::english()),
             u"Images, thumbnails and downloaded media · 0 B"_s);
    QCOMPARE(caches.imagesClear->started, 1);
    QCOMPARE(caches.mediaClear->started, 1);
}

void TestSettingsCacheState::failedSizeShowsUnavailable()
{
    Caches failing;
    SettingsCacheState broken(failing.access());
    QCoro::Task<> loading = broken.load();
    // The flag makes this gate fail. One failure is enough: the 100 bytes from the other cache are
    // not shown as a partial total.
    failing.imagesSize->release(0, true);
    failing.mediaSize->release(100);
    awaitTask(std::move(loading));
    QVERIFY(broken.hasFailed());
    QVERIFY(!broken.isLoading());
    QCOMPARE(broken.subtitle(AppStrings::english()),
             u"Cache usage is unavailable. Tap to retry clearing it."_s);
    QCOMPARE(broken.subtitle(AppStrings::chinese()), u"暂时无法读取缓存占用，点按可重试清理。"_s);
}

void TestSettingsCacheState::failedClearingKeepsNoSize()
{
    Caches caches;
    SettingsCacheState state(caches.access());
    QCoro::Task<> loading = state.load();
    caches.imagesSize->release(2048);
    caches.mediaSize->release(0);
    awaitTask(std::move(loading));
    QCoro::Task<bool> clearing = state.clear();
    // A known size is not shown while clearing.
    QCOMPARE(state.subtitle(AppStrings::english()), u"Clearing cache…"_s);
    caches.imagesClear->release(0);
    caches.mediaClear->release(0, true);
    // The images gate succeeds here, yet one failing cache makes the whole clear() report false.
    QVERIFY(!awaitTask(std::move(clearing)));
    QVERIFY(state.hasFailed());
    QVERIFY(!state.isClearing());
    // The last size stays stored but is not shown.
    QCOMPARE(state.size(), std::optional<qint64>(2048));
    QCOMPARE(state.subtitle(AppStrings::english()),
             u"Cache usage is unavailable. Tap to retry clearing it."_s);
}

QTEST_MAIN(TestSettingsCacheState)
#include "tst_settings_cache_state.moc"
