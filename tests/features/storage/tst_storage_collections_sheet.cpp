/*
 * Tests the state behind the manage-collections sheet on its own, without page, network or
 * widgets. A fake page supplies the create and delete callbacks, records what it was asked and can
 * be set to fail, refuse or answer late. Each test compares those records with the state's list,
 * message and busy flag. The last two tests use the slow answers to overlap calls and to close the
 * sheet while a creation is running.
 */
#include "features/storage/storage_manage_collections_sheet_state.h"

#include "await_task.h"

#include <QCoroTimer>
#include <QTest>

#include <chrono>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Manageable by default, with a name built from the id: "a" becomes "Name a".
StorageCollection collection(const QString &id, const QString &ownerType = u"user"_s)
{
    StorageCollection made;
    made.id = id;
    made.name = u"Name "_s + id;
    made.ownerType = ownerType;
    made.canManage = true;
    return made;
}

// Records what the sheet asked the page for; answers after a short wait when slow.
struct Page
{
    // Entries read "name/ownerType", such as "Drafts/user", so one string checks both arguments.
    QStringList created;
    QStringList deleted;
    // These switches are read when an answer is produced, after the wait if there is one. fail
    // applies to create and delete alike and is checked before confirm.
    bool fail = false;
    bool confirm = true;
    bool slow = false;

    // The coroutines take the page as a parameter: a lambda's captures live in the closure,
    // which goes with the sheet while the answer is still on its way.
    static QCoro::Task<StorageCollection> answerCreate(Page *page, QString name, QString ownerType)
    {
        if (page->slow)
            co_await QCoro::sleepFor(30ms);
        if (page->fail)
            throw std::runtime_error("refused");
        // Recorded past the failure check, so a refused creation leaves no entry.
        page->created.append(name + u"/"_s + ownerType);
        // Each created collection gets the id "new", which is what the tests look for at the front
        // of the list.
        StorageCollection made = collection(u"new"_s, ownerType);
        made.name = name;
        co_return made;
    }
    static QCoro::Task<bool> answerDelete(Page *page, StorageCollection target)
    {
        if (page->slow)
            co_await QCoro::sleepFor(30ms);
        if (page->fail)
            throw std::runtime_error("refused");
        // false stands for a declined confirmation: not an error, and nothing is recorded.
        if (!page->confirm)
            co_return false;
        page->deleted.append(target.id);
        co_return true;
    }
    // The callback keeps a plain pointer to the page, so the page has to outlive the state and any
    // answer still on its way. The tests declare the page first for that reason.
    ManageCollectionsSheetState::Create create()
    {
        return [this](QString name, QString ownerType) {
            return answerCreate(this, std::move(name), std::move(ownerType));
        };
    }
    ManageCollectionsSheetState::Delete remove()
    {
        return [this](StorageCollection target) {
            return answerDelete(this, std::move(target));
        };
    }
};

QStringList idsOf(const QList<StorageCollection> &collections)
{
    QStringList ids;
    for (const StorageCollection &each : collections)
        ids.append(each.id);
    return ids;
}

} // namespace

class TestStorageCollectionsSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void create_data();
    void create();
    void ownerTypeNeedsAdmin_data();
    void ownerTypeNeedsAdmin();
    void remove_data();
    void remove();
    void oneAtATime();
    void answerAfterCloseTouchesNothing();
};

// Covers the three outcomes: a trimmed name goes out as "Drafts/user" and its collection goes
// first, a blank name never reaches the page, and a failure leaves the list alone and sets the
// failed message.
void TestStorageCollectionsSheet::create_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("message");

    const QStringList before{u"a"_s, u"b"_s};
    QTest::newRow("trimmed, new first") << u"  Drafts "_s << false << QStringList{u"Drafts/user"_s}
                                        << QStringList{u"new"_s, u"a"_s, u"b"_s}
                                        << int(ManageCollectionsSheetState::Message::created);
    QTest::newRow("blanks create nothing") << u"   "_s << false << QStringList{} << before
                                           << int(ManageCollectionsSheetState::Message::none);
    QTest::newRow("failure is the status line")
        << u"Drafts"_s << true << QStringList{} << before
        << int(ManageCollectionsSheetState::Message::failed);
}

void TestStorageCollectionsSheet::create()
{
    QFETCH(QString, name);
    QFETCH(bool, fail);
    Page page;
    page.fail = fail;
    ManageCollectionsSheetState state(
        {collection(u"a"_s), collection(u"b"_s)}, false, page.create(), page.remove());
    const bool created = awaitTask(state.createCollection(name));
    QTEST(page.created, "requests");
    QTEST(idsOf(state.collections()), "ids");
    QTEST(int(state.message()), "message");
    // The return value and the message have to agree: true goes with created and with nothing
    // else.
    QCOMPARE(created, state.message() == ManageCollectionsSheetState::Message::created);
    QVERIFY(!state.busy());
}

void TestStorageCollectionsSheet::ownerTypeNeedsAdmin_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("sent");
    QTest::newRow("admin") << true << u"Team/tenant"_s;
    QTest::newRow("member") << false << u"Team/user"_s;
}

void TestStorageCollectionsSheet::ownerTypeNeedsAdmin()
{
    QFETCH(bool, admin);
    Page page;
    ManageCollectionsSheetState state({}, admin, page.create(), page.remove());
    // Called with and without admin rights. Without them it is ignored, so the request says
    // "Team/user".
    state.setOwnerType(u"tenant"_s);
    QVERIFY(awaitTask(state.createCollection(u"Team"_s)));
    QFETCH(QString, sent);
    QCOMPARE(page.created, QStringList{sent});
    // The type stays for the next collection.
    QCOMPARE(state.ownerType(), admin ? u"tenant"_s : u"user"_s);
}

// A refusal and a failure both keep the collection; the message tells them apart, as only the
// failure sets one.
void TestStorageCollectionsSheet::remove_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("message");
    QTest::newRow("confirmed") << true << false << QStringList{u"b"_s}
                               << int(ManageCollectionsSheetState::Message::none);
    QTest::newRow("refused keeps it") << false << false << QStringList{u"a"_s, u"b"_s}
                                      << int(ManageCollectionsSheetState::Message::none);
    QTest::newRow("failure") << true << true << QStringList{u"a"_s, u"b"_s}
                             << int(ManageCollectionsSheetState::Message::failed);
}

void TestStorageCollectionsSheet::remove()
{
    QFETCH(bool, confirm);
    QFETCH(bool, fail);
    Page page;
    page.confirm = confirm;
    page.fail = fail;
    ManageCollectionsSheetState state(
        {collection(u"a"_s), collection(u"b"_s)}, true, page.create(), page.remove());
    awaitTask(state.deleteCollection(collection(u"a"_s)));
    QTEST(idsOf(state.collections()), "ids");
    QTEST(int(state.message()), "message");
    // Has to hold after a thrown error too, or the sheet would stay locked.
    QVERIFY(!state.busy());
}

void TestStorageCollectionsSheet::oneAtATime()
{
    Page page;
    page.slow = true;
    ManageCollectionsSheetState state({collection(u"a"_s)}, true, page.create(), page.remove());
    // A QCoro task starts running at once, up to its first real wait. The creation is therefore
    // already in the page's sleep, and busy() is true on the next line.
    QCoro::Task<bool> first = state.createCollection(u"One"_s);
    QVERIFY(state.busy());
    // While busy a second create, a delete and a type change do nothing.
    QVERIFY(!awaitTask(state.createCollection(u"Two"_s)));
    awaitTask(state.deleteCollection(collection(u"a"_s)));
    state.setOwnerType(u"tenant"_s);
    QCOMPARE(state.ownerType(), u"user"_s);
    // The turned-down calls must not disturb the first one: it still finishes, and its collection
    // goes in front of "a".
    QVERIFY(awaitTask(std::move(first)));
    QCOMPARE(page.created, QStringList{u"One/user"_s});
    QVERIFY(page.deleted.isEmpty());
    QCOMPARE(idsOf(state.collections()), (QStringList{u"new"_s, u"a"_s}));
}

void TestStorageCollectionsSheet::answerAfterCloseTouchesNothing()
{
    Page page;
    page.slow = true;
    auto state = std::make_unique<ManageCollectionsSheetState>(
        QList<StorageCollection>{collection(u"a"_s)}, false, page.create(), page.remove());
    QCoro::Task<bool> creating = state->createCollection(u"Late"_s);
    // Destroys the state during the page's 30 ms wait, so the rest of the creation has to run
    // without touching it.
    state.reset();
    // The page still hears of the creation; the closed sheet reports nothing made.
    QVERIFY(!awaitTask(std::move(creating)));
    QCOMPARE(page.created, QStringList{u"Late/user"_s});
}

// No widgets here, so a core application is enough; its event loop drives the timers behind the
// slow answers.
QTEST_GUILESS_MAIN(TestStorageCollectionsSheet)
#include "tst_storage_collections_sheet.moc"
