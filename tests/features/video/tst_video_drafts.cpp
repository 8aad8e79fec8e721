/*
 * Checks draft saving and restoring at three levels: the JSON records, the store that keeps them
 * in preferences, and the page state that decides when to write and what to take back. The page
 * tests share a fixture whose in-memory store logs its calls; a test can point f.store at another
 * store instead. Drafts, routes and the store have to be set up before the state is created,
 * because loading the workspace reads the draft at once. A manual clock drives the debounce, the
 * polling and the age of a draft.
 */
#include "video_generation_fixture.h"

#include "features/video/shared_preferences_video_draft_store.h"

#include "core/app_exception.h"
#include "core/preferences.h"

#include "support/debug_print_capture.h"
#include "support/file_size_limit.h"
#include "support/json_compare.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Lets data rows carry these types through addColumn and QFETCH. The macro has to stand at global
// scope and before the first use.
Q_DECLARE_METATYPE(FakeResponse)
Q_DECLARE_METATYPE(Json)

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// The preferences key for the signed-out scope "guest". draftJsonForm checks that the store's own
// key function gives the same text.
const QString kKey = u"video.creation.draft.v3.guest"_s;

// A draft text written at the given moment.
QString draftText(const QDateTime &at, const Json &payload = Json{{"a", 1}})
{
    // Goes through the record's own toJson, so the rows that use it differ from a real saved draft
    // only in their date.
    return QString::fromUtf8(
        toJsonBytes(VideoCreationDraft{.updatedAt = at.toUTC(), .payload = payload}.toJson()));
}

// A store whose saves take a while: each waits 200 ms on the clock before it writes.
class SlowDraftStore : public VideoDraftStore
{
public:
    explicit SlowDraftStore(AppClock &clock) : m_clock(clock) {}

    // Finds nothing, so a page using this store starts empty and the log shows only what the page
    // itself does.
    QCoro::Task<std::optional<VideoCreationDraft>> load(QString scopeId) override
    {
        calls.append(u"load:"_s + scopeId);
        co_return std::nullopt;
    }
    // The arguments are taken by value because the coroutine reads them again after the pause,
    // when the caller's own may be gone.
    QCoro::Task<> save(QString scopeId, Json payload) override
    {
        // Logged before the first suspension. Together with the "save:" entry below it shows
        // whether a save is still in flight.
        calls.append(u"save started:"_s + scopeId);
        QCoro::Task<> pause = m_clock.wait(std::chrono::milliseconds(200), nullptr);
        co_await std::move(pause);
        // Reached only once the clock has moved 200 ms, so its place in the log tells whether a
        // clear waited for the write.
        calls.append(u"save:"_s + scopeId);
        last = payload;
    }
    QCoro::Task<> clear(QString scopeId) override
    {
        calls.append(u"clear:"_s + scopeId);
        co_return;
    }

    // Entries in call order, each with its scope, so tests can compare both what was called and
    // when.
    QStringList calls;
    Json last;

private:
    // Held by reference, so the clock has to outlive the store and any save still waiting on it.
    AppClock &m_clock;
};

} // namespace

// The video draft: its records, the preferences store with its removals and failures, the
// page's scope, debounced saves, the restore, and a remembered job resumed in a new state.
class TestVideoDrafts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void pendingRecordReadsLeniently();
    void pendingRecordRoundTrip();
    void draftJsonForm();
    void storeLoad_data();
    void storeLoad();
    void storeSaveWritesTheKey();
    void storeFailuresPropagate();
    void scopeOfTheSession();
    void editsWriteOnce450msAfterTheLast();
    void editsBeforeImageAndBriefAreNotSaved();
    void disposeCancelsThePendingSave();
    void resetWaitsForTheSaveInFlight();
    void payloadInKeyOrder();
    void restoreAppliesTheDraft();
    void restoreSubtitleLines_data();
    void restoreSubtitleLines();
    void restorePreviewUrl_data();
    void restorePreviewUrl();
    void restoreIgnoresAnUnusableImage_data();
    void restoreIgnoresAnUnusableImage();
    void restoreKeepsModelsThatAreGone();
    void restoreOncePerPage();
    void anotherScopeIsNeverRead();
    void switchedOrganisationWritesNothing();
    void resumeAcrossARestart();
    void resumeOutcomes_data();
    void resumeOutcomes();
    void emptyJobIdRestoresNone();
    void storeFailureInADetachedSave();

private:
    std::unique_ptr<VideoGenerationFixture> m_fixture;
};

void TestVideoDrafts::init()
{
    m_fixture = std::make_unique<VideoGenerationFixture>();
}

// A stored record may be incomplete or hold values of another type, and reading it must give
// defaults rather than throw. An absent locale becomes "en" and an absent duration 0.
void TestVideoDrafts::pendingRecordReadsLeniently()
{
    const PendingVideoGeneration empty = PendingVideoGeneration::fromJson(Json::object());
    QCOMPARE(empty.jobId, QString());
    QCOMPARE(empty.locale, u"en"_s);
    QCOMPARE(empty.durationSeconds, 0);
    QCOMPARE(empty.directorInput.durationSeconds, 0);
    QCOMPARE(empty.advertisingPlan, VideoAdvertisingPlan());
    QCOMPARE(empty.image, UploadedProductImage());
    // Numbers and texts are converted into each other: "12" is read as 12 here, and the job id 5
    // below as "5". Parameters that are not an object don't stop the rest from being read.
    QCOMPARE(PendingVideoGeneration::fromJson(Json{{"durationSeconds", "12"}}).durationSeconds, 12);
    QCOMPARE(PendingVideoGeneration::fromJson(Json{{"jobId", 5}, {"parameters", "x"}}).jobId,
             u"5"_s);
}

// Sets nearly everything the record holds to a value other than its default, so that a field left
// out of toJson or fromJson shows up in the final comparison.
void TestVideoDrafts::pendingRecordRoundTrip()
{
    const PendingVideoGeneration pending{
        .jobId = u"vj-1"_s,
        .image = VideoGenerationFixture::lamp(),
        .modelId = u"motion"_s,
        .parameters = Json{{"duration", 10}},
        .prompt = u"Directed"_s,
        .durationSeconds = 10,
        .locale = u"zh"_s,
        .directorInput = ProductVideoDirectorInput{.productName = u"Aurora"_s,
                                                   .sellingPoints = u"Warm"_s,
                                                   .brandStyle = u"Calm"_s,
                                                   .direction = u"Desk"_s,
                                                   .motion = u"Orbit"_s,
                                                   .durationSeconds = 10,
                                                   .modelFamily = u"motion"_s},
        .directorPlan = Json{{"version", "product-video-director-v1"}},
        .advertisingPlan =
            VideoAdvertisingPlan{.subtitles = {Json{{"text", "Hi"}}}, .targetDurationMs = 10000}};
    const Json json = pending.toJson();
    QStringList keys;
    // Json keeps its keys in insertion order, so this list pins the written order and not a sorted
    // one.
    for (const auto &[key, value] : json.items())
        keys.append(QString::fromStdString(key));
    QCOMPARE(keys,
             (QStringList{u"jobId"_s,
                          u"image"_s,
                          u"modelId"_s,
                          u"parameters"_s,
                          u"prompt"_s,
                          u"durationSeconds"_s,
                          u"locale"_s,
                          u"directorInput"_s,
                          u"directorPlan"_s,
                          u"advertisingPlan"_s}));
    QCOMPARE_JSON(json["directorInput"],
                  Json::parse(R"({"productName": "Aurora", "sellingPoints": "Warm",
                      "brandStyle": "Calm", "direction": "Desk", "motion": "Orbit",
                      "durationSeconds": 10, "modelFamily": "motion"})"));
    QCOMPARE(PendingVideoGeneration::fromJson(json), pending);
}

void TestVideoDrafts::draftJsonForm()
{
    // Uses 89 ms to show that the milliseconds are written with three digits, as ".089".
    const VideoCreationDraft draft{.updatedAt =
                                       QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC),
                                   .payload = Json{{"b", 1}}};
    QCOMPARE_JSON(draft.toJson(),
                  Json::parse(R"({"version": 3, "updatedAt": "2026-03-04T05:06:07.089Z",
                                  "payload": {"b": 1}})"));
    QCOMPARE(VideoCreationDraft::fromJson(draft.toJson()), draft);
    // A missing date is read as the epoch, and a payload that is not an object as an empty one.
    const VideoCreationDraft undated = VideoCreationDraft::fromJson(Json{{"payload", 3}});
    QCOMPARE(undated.updatedAt, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    QCOMPARE_JSON(undated.payload, Json::object());
    QCOMPARE(SharedPreferencesVideoDraftStore::key(u"guest"_s), kKey);
}

// Rows give the stored text, whether a draft is found, and whether load removes the key. An
// unusable record is deleted on reading, so it is met only once.
void TestVideoDrafts::storeLoad_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("removed");
    // A new ManualClock starts at a fixed moment, so the dates computed here agree with the clock
    // that storeLoad creates for each row.
    const QDateTime now = ManualClock().wallTime();
    // A null text means that nothing is stored, while the next row stores an empty one. Neither
    // gives a draft, but the empty text is left in place.
    QTest::newRow("absent") << QString() << false << false;
    QTest::newRow("empty") << u""_s << false << false;
    QTest::newRow("an empty map") << u"{}"_s << false << true;
    QTest::newRow("a list") << u"[]"_s << false << true;
    QTest::newRow("version 2") << u"{\"version\": 2, \"updatedAt\": \"2026-01-01T12:00:00Z\"}"_s
                               << false << true;
    QTest::newRow("not JSON") << u"{version"_s << false << true;
    // A record without a readable date cannot be aged, so it counts as unusable even with the
    // right version.
    QTest::newRow("no date") << u"{\"version\": 3, \"payload\": {}}"_s << false << true;
    QTest::newRow("not a date") << u"{\"version\": 3, \"updatedAt\": \"soon\"}"_s << false << true;
    // Seven days are 7 * 86400 = 604800 seconds. One second more is too old, and exactly seven
    // days is still accepted in the next row.
    QTest::newRow("seven days and a second") << draftText(now.addSecs(-604801)) << false << true;
    QTest::newRow("exactly seven days") << draftText(now.addSecs(-604800)) << true << false;
    QTest::newRow("fresh") << draftText(now) << true << false;
}

void TestVideoDrafts::storeLoad()
{
    QFETCH(QString, stored);
    QFETCH(bool, found);
    QFETCH(bool, removed);
    ManualClock clock;
    const std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    if (!stored.isNull())
        preferences->setString(kKey, stored);
    SharedPreferencesVideoDraftStore store(*preferences, clock);
    const std::optional<VideoCreationDraft> draft = awaitTask(store.load(u"guest"_s));
    QCOMPARE(draft.has_value(), found);
    if (found)
        QCOMPARE_JSON(draft->payload, (Json{{"a", 1}}));
    // The key is still there when something was stored and load had no reason to remove it, which
    // includes the row with empty text.
    QCOMPARE(preferences->contains(kKey), !stored.isNull() && !removed);
}

void TestVideoDrafts::storeSaveWritesTheKey()
{
    ManualClock clock;
    const std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    SharedPreferencesVideoDraftStore store(*preferences, clock);
    // "z" comes before "a" on purpose: the saved text below has to keep that order and not sort
    // the keys.
    awaitTask(store.save(u"u1:o1"_s, Json{{"z", 1}, {"a", 2}}));
    const QString text = *preferences->string(u"video.creation.draft.v3.u1:o1"_s);
    // Compares the whole text, and so the version, the order of the fields and a date in UTC taken
    // from the clock.
    QCOMPARE(
        text,
        u"{\"version\":3,\"updatedAt\":\"2026-01-01T12:00:00.000Z\",\"payload\":{\"z\":1,\"a\":2}}"_s);
    QCOMPARE(awaitTask(store.load(u"u1:o1"_s))->updatedAt, clock.wallTime().toUTC());
    awaitTask(store.clear(u"u1:o1"_s));
    QVERIFY(!preferences->contains(u"video.creation.draft.v3.u1:o1"_s));
}

// Failures of the preferences file have to reach the caller as AppException from all three
// operations; the page decides what to do with them. The draft saved before the failure has to
// survive in the file.
void TestVideoDrafts::storeFailuresPropagate()
{
    QTemporaryDir folder;
    ManualClock clock;
    const QString path = folder.filePath(u"prefs.json"_s);
    std::unique_ptr<Preferences> preferences = Preferences::open(path);
    SharedPreferencesVideoDraftStore store(*preferences, clock);
    awaitTask(store.save(u"guest"_s, Json{{"kept", true}}));
    // Awaits the task inside the try, since a coroutine's exception comes out where it is awaited.
    // Exceptions of other types are not caught and fail the test.
    const auto fails = [](QCoro::Task<> task) {
        try {
            awaitTask(std::move(task));
        } catch (const AppException &) {
            return true;
        }
        return false;
    };
    {
        // Every write fails, as on a full disk; the file keeps what it had.
        const FileSizeLimit full(1);
        QVERIFY(fails(store.save(u"guest"_s, Json{{"kept", false}})));
        QVERIFY(fails(store.clear(u"guest"_s)));
        // A list is not a usable draft, so load tries to remove it. That removal is a write, and
        // under the size limit it is what makes the load fail.
        preferences->setString(kKey, u"[]"_s);
        bool loadFailed = false;
        try {
            awaitTask(store.load(u"guest"_s));
        } catch (const AppException &) {
            loadFailed = true;
        }
        QVERIFY(loadFailed);
    }
    // Opens the file afresh, because the first object may still hold the changed values in memory.
    // What counts is what reached the disk.
    const std::unique_ptr<Preferences> reopened = Preferences::open(path);
    SharedPreferencesVideoDraftStore again(*reopened, clock);
    QCOMPARE_JSON(awaitTask(again.load(u"guest"_s))->payload, (Json{{"kept", true}}));
}

// The scope is the user's id and the organisation's, joined by a colon, or "guest" when signed
// out. The same state answers differently after signing out, so the scope follows the current
// session.
void TestVideoDrafts::scopeOfTheSession()
{
    VideoGenerationFixture &f = *m_fixture;
    const std::unique_ptr<VideoCreationPageState> state = f.loadedState();
    const QString user = f.session.controller->user()->id;
    QCOMPARE(state->draftScopeId(), user + u":personal-1"_s);
    awaitTask(f.session.controller->signOut());
    QCOMPARE(state->draftScopeId(), u"guest"_s);
}

void TestVideoDrafts::editsWriteOnce450msAfterTheLast()
{
    VideoGenerationFixture &f = *m_fixture;
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    state->initState();
    // Drops the load and the save made while preparing the state, so that the log starts with the
    // edits.
    f.drafts.calls.clear();
    // Each edit comes 100 ms after the one before and starts the wait again. The edits fall at 0,
    // 100, 200, 300 and 400 ms, and the loop ends at 500 ms.
    for (int i = 0; i < 5; ++i) {
        state->productName().setText(u"Aurora "_s + QString::number(i));
        f.clock.advance(std::chrono::milliseconds(100));
    }
    QVERIFY(f.drafts.calls.isEmpty());
    // 400 ms after the last edit: still nothing.
    f.clock.advance(std::chrono::milliseconds(349));
    QVERIFY(f.drafts.calls.isEmpty());
    // The clock now stands 450 ms after the last edit: 100 in the loop, then 349 and 1. One save
    // is made, and it holds the last text.
    f.clock.advance(std::chrono::milliseconds(1));
    QCOMPARE(f.drafts.calls, QStringList{u"save:"_s + f.scope()});
    QCOMPARE_JSON(f.drafts.drafts.value(f.scope())["productName"], Json("Aurora 4"));
}

// A draft is worth saving only when it has both an image and a brief. Restoring asks for the same
// two, so anything written earlier could not be used.
void TestVideoDrafts::editsBeforeImageAndBriefAreNotSaved()
{
    VideoGenerationFixture &f = *m_fixture;
    const std::unique_ptr<VideoCreationPageState> state = f.loadedState();
    state->initState();
    state->productName().setText(u"Aurora"_s);
    state->setProductImage(VideoGenerationFixture::lamp(), std::nullopt);
    state->sellingPoints().setText(u"Warm"_s);
    // More than twice the debounce, so a save that had been scheduled would have been made by now.
    f.clock.advance(std::chrono::seconds(1));
    QVERIFY(f.drafts.calls.filter(u"save"_s).isEmpty());
    state->setProductImage(VideoGenerationFixture::lamp(), ProductVideoBriefResult());
    QVERIFY(f.drafts.calls.filter(u"save"_s).isEmpty());
    // With image and brief in place the next edit is saved after the debounce, and the earlier
    // edits don't add saves of their own.
    state->motion().setText(u"Orbit"_s);
    f.clock.advance(std::chrono::milliseconds(450));
    QCOMPARE(f.drafts.calls.filter(u"save"_s).size(), 1);
}

// Closing the page 200 ms into the debounce has to stop the timer. The further second would
// otherwise let it fire on a page that has gone.
void TestVideoDrafts::disposeCancelsThePendingSave()
{
    VideoGenerationFixture &f = *m_fixture;
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    state->initState();
    f.drafts.calls.clear();
    state->productName().setText(u"Aurora 2"_s);
    f.clock.advance(std::chrono::milliseconds(200));
    state->dispose();
    f.clock.advance(std::chrono::seconds(1));
    QVERIFY(f.drafts.calls.isEmpty());
}

// Clearing while a save is still waiting would let that save write the old draft back after the
// reset. The reset therefore awaits the save first.
void TestVideoDrafts::resetWaitsForTheSaveInFlight()
{
    VideoGenerationFixture &f = *m_fixture;
    // Declared before the state so that it outlives it, and set in the fixture before the state is
    // created.
    SlowDraftStore slow(f.clock);
    f.store = &slow;
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    // readyState's debounce fired: that save now waits 200 ms before it writes.
    QCOMPARE(slow.calls.last(), u"save started:"_s + f.scope());
    // Started but not awaited, so the test can look at the state while the reset is held up by the
    // save.
    QCoro::Task<> reset = state->resetWorkspace();
    QVERIFY(state->resetting());
    QVERIFY(!slow.calls.contains(u"clear:"_s + f.scope()));
    // Ends the save's pause. The waiting coroutines then continue, which qWaitFor gives them time
    // to do.
    f.clock.advance(std::chrono::milliseconds(200));
    QVERIFY(QTest::qWaitFor([&reset] { return reset.isReady(); }, 2000));
    awaitTask(std::move(reset));
    // The last two entries show the order: the write finishes, then the clear removes it.
    QCOMPARE(slow.calls.mid(slow.calls.size() - 2),
             (QStringList{u"save:"_s + f.scope(), u"clear:"_s + f.scope()}));
    QVERIFY(!state->productImage());
}

void TestVideoDrafts::payloadInKeyOrder()
{
    VideoGenerationFixture &f = *m_fixture;
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    // The draft that was saved while readyState filled in the page, so nothing more has to be
    // edited here.
    const Json payload = f.drafts.drafts.value(f.scope());
    QStringList keys;
    for (const auto &[key, value] : payload.items())
        keys.append(QString::fromStdString(key));
    // The written order is part of the format. The remembered job is absent from the list: it is
    // added only while a generation is under way.
    QCOMPARE(keys,
             (QStringList{u"productImage"_s,
                          u"previewUrl"_s,
                          u"briefResult"_s,
                          u"productName"_s,
                          u"sellingPoints"_s,
                          u"brandStyle"_s,
                          u"direction"_s,
                          u"motion"_s,
                          u"subtitle"_s,
                          u"subtitleLines"_s,
                          u"subtitlesEdited"_s,
                          u"textOverlayDrafts"_s,
                          u"textOverlaysEdited"_s,
                          u"videoModelId"_s,
                          u"frameModelId"_s,
                          u"parameters"_s,
                          u"audioProfileId"_s,
                          u"selectionIndexes"_s,
                          u"selectionCustoms"_s}));
    QCOMPARE_JSON(payload["productImage"],
                  Json::parse(R"({"key": "u/lamp.png", "mimeType": "image/png",
                                  "name": "lamp.png", "size": 2048})"));
    // The key is written even when there is no preview address, with null as its value.
    QVERIFY(payload["previewUrl"].is_null());
    QCOMPARE_JSON(payload["subtitleLines"], Json::array({"Light the late hours"}));
    QCOMPARE_JSON(payload["videoModelId"], Json("motion"));
    QCOMPARE_JSON(payload["frameModelId"], Json("studio"));
    QCOMPARE_JSON(payload["selectionIndexes"],
                  Json::parse(R"({"colorPalette": 0, "targetAudience": 0, "environment": 0,
                                  "adConcept": 0})"));
}

// Restores a draft that mixes types on purpose, and compares each part of the page with it. The
// number 5 becomes the text "5", the text "3" the index 3, and an index that is missing becomes 0.
void TestVideoDrafts::restoreAppliesTheDraft()
{
    VideoGenerationFixture &f = *m_fixture;
    f.drafts.drafts.insert(f.scope(), Json::parse(R"({
        "productImage": {"key": "u/lamp.png", "mimeType": "image/png", "name": "lamp.png", "size": 2048},
        "previewUrl": "https://cdn.test/old.png",
        "briefResult": {"brief": {"productName": "Aurora"}, "fallback": false},
        "productName": "Aurora lamp", "sellingPoints": "Warm", "brandStyle": "Calm",
        "direction": "Desk", "motion": 5,
        "subtitleLines": ["One", "Two"], "subtitlesEdited": true,
        "videoModelId": "single", "frameModelId": "other",
        "parameters": {"duration": 10},
        "audioProfileId": "warm_female",
        "selectionIndexes": {"colorPalette": 2, "targetAudience": "3", "environment": -1},
        "selectionCustoms": {"environment": "Loft"}})"));
    const std::unique_ptr<VideoCreationPageState> state = f.loadedState();
    QCOMPARE(f.drafts.calls.first(), u"load:"_s + f.scope());
    QCOMPARE(state->productImage(), VideoGenerationFixture::lamp());
    QCOMPARE(state->pickedImage()->name, u"lamp.png"_s);
    // The draft holds only the image's key, name and type, so the picked image comes back without
    // its bytes.
    QVERIFY(state->pickedImage()->bytes.isEmpty());
    QCOMPARE(state->pickedImage()->mimeType, u"image/png"_s);
    // The saved address is only a fallback, as addresses of stored files can expire. The service
    // is asked for a new one, and that replaces it.
    QCOMPARE(state->previewUrl(), u"https://cdn.test/fresh.png"_s);
    QCOMPARE(state->briefResult()->brief.productName, u"Aurora"_s);
    QCOMPARE(state->productName().text(), u"Aurora lamp"_s);
    QCOMPARE(state->motion().text(), u"5"_s);
    QCOMPARE(state->selectedModel()->id, u"single"_s);
    QCOMPARE(state->frameModel()->id, u"other"_s);
    QCOMPARE_JSON(state->parameters(), (Json{{"duration", 10}}));
    QCOMPARE(state->audioProfileId(), u"warm_female"_s);
    QCOMPARE(state->colorPaletteIndex(), 2);
    QCOMPARE(state->targetAudienceIndex(), 3);
    // The index -1 is kept as it is and not forced to 0; the custom text for the same choice is
    // restored beside it.
    QCOMPARE(state->environmentIndex(), -1);
    QCOMPARE(state->adConceptIndex(), 0);
    QCOMPARE(state->environmentCustom().text(), u"Loft"_s);
    QCOMPARE(state->colorPaletteCustom().text(), QString());
    QCOMPARE(state->activeSubtitleLines(), (QStringList{u"One"_s, u"Two"_s}));
    QVERIFY(state->subtitlesEdited());
    QVERIFY(!state->activeGeneration());
    // One request: the fresh URL of the image alone.
    const QList<RecordedRequest> urls =
        f.session.service.requests("POST", "/api/media/storage-urls");
    QCOMPARE(urls.size(), 1);
    QCOMPARE_JSON(urls[0].json(), Json::parse(R"({"keys": ["u/lamp.png"]})"));
    // Restoring wrote nothing.
    QVERIFY(f.drafts.calls.filter(u"save"_s).isEmpty());
}

// Lines are trimmed and blank ones dropped, and the sixth entry is left out, so four remain. The
// older single "subtitle" text is split at its line ends, where the blank "\r" line disappears
// too.
void TestVideoDrafts::restoreSubtitleLines_data()
{
    QTest::addColumn<Json>("payload");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("six entries")
        << Json::parse(
               R"({"subtitleLines": ["  First  ", "", "Third", "Fourth", "Fifth", "Sixth"]})")
        << QStringList{u"First"_s, u"Third"_s, u"Fourth"_s, u"Fifth"_s};
    QTest::newRow("the joined text")
        << Json::parse(R"({"subtitle": "One\n\r\nTwo"})") << QStringList{u"One"_s, u"Two"_s};
    QTest::newRow("neither") << Json::object() << QStringList();
}

void TestVideoDrafts::restoreSubtitleLines()
{
    QFETCH(Json, payload);
    QFETCH(QStringList, lines);
    VideoGenerationFixture &f = *m_fixture;
    // Image and brief are added to each row because a draft without them is ignored, and the lines
    // would then never be read.
    payload["productImage"] = VideoGenerationFixture::lamp().toJson();
    payload["briefResult"] = Json::object();
    f.drafts.drafts.insert(f.scope(), payload);
    const std::unique_ptr<VideoCreationPageState> state = f.loadedState();
    QCOMPARE(state->activeSubtitleLines(), lines);
    // The payloads have no "subtitlesEdited", which is read as false even when lines were
    // restored.
    QVERIFY(!state->subtitlesEdited());
}

// Only a successful answer that contains the image's key replaces the saved address. An answer
// without it and a failed request both leave the old one in use.
void TestVideoDrafts::restorePreviewUrl_data()
{
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<QString>("url");
    QTest::newRow("a fresh URL") << FakeResponse::json(
                                        {{"urls", {{"u/lamp.png", "https://x/n.png"}}}})
                                 << u"https://x/n.png"_s;
    QTest::newRow("no URL for the key")
        << FakeResponse::json({{"urls", Json::object()}}) << u"https://cdn.test/old.png"_s;
    QTest::newRow("a failed request")
        << FakeResponse::error(500, u"x"_s, u"Down"_s) << u"https://cdn.test/old.png"_s;
}

void TestVideoDrafts::restorePreviewUrl()
{
    QFETCH(FakeResponse, answer);
    QFETCH(QString, url);
    VideoGenerationFixture &f = *m_fixture;
    // The fixture already answers this path, so its route is taken out before the row's own is
    // added.
    f.session.service.removeRoute("POST", "/api/media/storage-urls");
    f.session.service.route("POST", "/api/media/storage-urls", answer);
    f.drafts.drafts.insert(f.scope(),
                           Json{{"productImage", VideoGenerationFixture::lamp().toJson()},
                                {"previewUrl", "https://cdn.test/old.png"},
                                {"briefResult", Json::object()}});
    const std::unique_ptr<VideoCreationPageState> state = f.loadedState();
    QCOMPARE(state->previewUrl(), url);
    // A failed refresh of the preview does not stop the restore and is not shown to the user.
    QVERIFY(!state->error());
}

// Each row breaks one requirement: the image is there, the brief is there, the key is not empty
// and the type is an image.
void TestVideoDrafts::restoreIgnoresAnUnusableImage_data()
{
    QTest::addColumn<Json>("payload");
    QTest::newRow("no image") << Json{{"briefResult", Json::object()}};
    QTest::newRow("no brief") << Json{{"productImage", VideoGenerationFixture::lamp().toJson()}};
    QTest::newRow("an empty key") << Json{
        {"productImage", {{"key", ""}, {"mimeType", "image/png"}}},
        {"briefResult", Json::object()}};
    QTest::newRow("not an image") << Json{
        {"productImage", {{"key", "u/a.mp4"}, {"mimeType", "video/mp4"}}},
        {"briefResult", Json::object()}};
}

void TestVideoDrafts::restoreIgnoresAnUnusableImage()
{
    QFETCH(Json, payload);
    VideoGenerationFixture &f = *m_fixture;
    // A marker: if the product name turned up on the page, the draft would have been restored in
    // part. It is all or nothing.
    payload["productName"] = "Aurora";
    f.drafts.drafts.insert(f.scope(), payload);
    const std::unique_ptr<VideoCreationPageState> state = f.loadedState();
    QVERIFY(!state->productImage());
    QCOMPARE(state->productName().text(), QString());
    // The attempt counts as made even though nothing was taken from the draft.
    QVERIFY(state->draftRestoreAttempted());
    // It stays in the store.
    QVERIFY(f.drafts.drafts.contains(f.scope()));
}

// Model ids that are no longer in the catalogue leave the default selection in place, while the
// rest of the draft is still restored.
void TestVideoDrafts::restoreKeepsModelsThatAreGone()
{
    VideoGenerationFixture &f = *m_fixture;
    f.drafts.drafts.insert(f.scope(),
                           Json{{"productImage", VideoGenerationFixture::lamp().toJson()},
                                {"briefResult", Json::object()},
                                {"videoModelId", "retired"},
                                {"frameModelId", "retired"}});
    const std::unique_ptr<VideoCreationPageState> state = f.loadedState();
    QVERIFY(state->productImage());
    QCOMPARE(state->selectedModel()->id, u"motion"_s);
    QCOMPARE(state->frameModel()->id, u"studio"_s);
}

// Loading the workspace again, as on a refresh, must not read the draft a second time, or it would
// overwrite what the user has typed since.
void TestVideoDrafts::restoreOncePerPage()
{
    VideoGenerationFixture &f = *m_fixture;
    const std::unique_ptr<VideoCreationPageState> state = f.loadedState();
    awaitTask(state->loadWorkspace());
    QCOMPARE(f.drafts.calls.filter(u"load:"_s).size(), 1);
}

// Neither a draft of the same organisation under another user nor one stored under the bare
// organisation id is used. The log shows that the page's own scope is the only one it asks for.
void TestVideoDrafts::anotherScopeIsNeverRead()
{
    VideoGenerationFixture &f = *m_fixture;
    // Another member of the same organisation.
    f.drafts.drafts.insert(u"someone-else:personal-1"_s,
                           Json{{"productImage", VideoGenerationFixture::lamp().toJson()},
                                {"briefResult", Json::object()}});
    f.drafts.drafts.insert(u"personal-1"_s,
                           Json{{"productImage", VideoGenerationFixture::lamp().toJson()},
                                {"briefResult", Json::object()}});
    const std::unique_ptr<VideoCreationPageState> state = f.loadedState();
    QCOMPARE(f.drafts.calls, QStringList{u"load:"_s + f.scope()});
    QVERIFY(!state->productImage());
}

// The page's contents belong to the scope it was loaded in. After a switch, saving them would put
// one organisation's draft under another, so nothing may be written.
void TestVideoDrafts::switchedOrganisationWritesNothing()
{
    VideoGenerationFixture &f = *m_fixture;
    f.session.setMemberships(
        Json::array({SessionFixture::membership(u"personal-1"_s, u"personal"_s),
                     SessionFixture::membership(u"team-2"_s, u"team"_s)}));
    // The memberships were changed after the fixture signed in, so the profile has to be read
    // again before the second one can be chosen.
    awaitTask(f.session.controller->loadProfile());
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    const QString first = state->draftScopeId();
    QVERIFY(f.drafts.drafts.contains(first));
    awaitTask(f.session.controller->switchOrg(u"team-2"_s));
    QVERIFY(state->draftScopeId() != first);
    f.drafts.calls.clear();
    state->productName().setText(u"Changed"_s);
    state->setParameters(Json{{"duration", 10}});
    f.clock.advance(std::chrono::seconds(1));
    // A direct call is refused as well, so the check lies in saving itself and not only in the
    // debounce.
    awaitTask(state->saveDraft());
    QVERIFY(f.drafts.calls.isEmpty());
}

// Closes a page while its job is running, lets the job finish in the meantime, and opens a new
// page on the same preferences file. The second page has to carry the job through the gate and the
// merge without creating another.
void TestVideoDrafts::resumeAcrossARestart()
{
    VideoGenerationFixture &f = *m_fixture;
    QTemporaryDir folder;
    const QString path = folder.filePath(u"prefs.json"_s);
    FakeService &service = f.session.service;
    service.removeRoute("GET", "/api/media/video-generations/vj-1");
    service.route(
        "GET", "/api/media/video-generations/vj-1", VideoGenerationFixture::job("running"));
    {
        std::unique_ptr<Preferences> preferences = Preferences::open(path);
        SharedPreferencesVideoDraftStore store(*preferences, f.clock);
        f.store = &store;
        std::unique_ptr<VideoCreationPageState> first = f.readyState();
        awaitTask(first->generate());
        // Two polls show that the run is well into its waiting phase before it is closed.
        QVERIFY(f.drive([&service] {
            return service.requests("GET", "/api/media/video-generations/vj-1").size() >= 2;
        }));
        // Closed while polling.
        first.reset();
        // The store ends with this block, so the fixture must not keep its address.
        f.store = nullptr;
    }
    service.removeRoute("GET", "/api/media/video-generations/vj-1");
    // From now on the service reports the job as finished, as if it had completed while the
    // application was closed.
    service.route("GET",
                  "/api/media/video-generations/vj-1",
                  VideoGenerationFixture::job("succeeded", VideoGenerationFixture::videoResult()));
    // Leaves only the second page's requests for the comparison below.
    service.clearRequests();

    std::unique_ptr<Preferences> reopened = Preferences::open(path);
    SharedPreferencesVideoDraftStore store(*reopened, f.clock);
    f.store = &store;
    const std::unique_ptr<VideoCreationPageState> second = f.loadedState();
    QCOMPARE(second->activeGeneration()->jobId, u"vj-1"_s);
    // Loading the workspace has already restarted the run; generate is not called on this state.
    QVERIFY(second->generating());
    QCOMPARE(second->currentJobId(), u"vj-1"_s);
    QCOMPARE(second->generateControlLabel(), u"Generating video..."_s);
    QVERIFY(f.drive([&second] { return !second->generating(); }));
    QVERIFY(!second->error());
    QCOMPARE(second->selectedResult()->url, u"https://cdn.test/merged.mp4"_s);
    QVERIFY(!second->activeGeneration());
    // No request creates a job or a keyframe. The preview is refreshed, the job is polled once,
    // and the gate and the merge follow.
    QCOMPARE(f.runRequests(),
             (QStringList{u"POST /api/media/storage-urls"_s,
                          u"GET /api/media/video-generations/vj-1"_s,
                          u"POST /api/media/product-video-quality"_s,
                          u"POST /api/media/video-merge"_s}));
    // What the gate and the merge send comes from the remembered job.
    const Json gate = service.requests("POST", "/api/media/product-video-quality").first().json();
    QCOMPARE_JSON(gate["sourceJobId"], Json("vj-1"));
    QCOMPARE_JSON(gate["model"], Json("motion"));
    // The length remembered with the job, not one worked out again from the page.
    QCOMPARE_JSON(gate["expectedDurationSeconds"], Json(5));
    const Json merge = service.requests("POST", "/api/media/video-merge").first().json();
    QCOMPARE_JSON(merge["subtitles"][0]["text"], Json("Light the late hours"));
    // After success only the remembered job leaves the draft; the image and the rest stay for the
    // next visit.
    const std::optional<VideoCreationDraft> saved = awaitTask(store.load(f.scope()));
    QVERIFY(saved);
    QVERIFY(!saved->payload.contains("activeGeneration"));
    QVERIFY(saved->payload.contains("productImage"));
}

// In the last three rows the job has succeeded and the gate then answers with an error. Whether
// the job is kept depends on that answer: 503 and 401 may pass on a later try, while 404 means
// there is nothing left to resume.
void TestVideoDrafts::resumeOutcomes_data()
{
    QTest::addColumn<QString>("modelId");
    QTest::addColumn<FakeResponse>("gate");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("kept");
    const FakeResponse passed = FakeResponse::json({{"status", "passed"}});
    QTest::newRow("a model gone")
        << u"retired"_s << passed
        << u"No compatible product-video model is available right now. Please try again later."_s
        << false;
    QTest::newRow("503 keeps the job")
        << u"motion"_s << FakeResponse::error(503, u"busy"_s, u"Busy"_s) << u"Busy"_s << true;
    QTest::newRow("404 drops it") << u"motion"_s
                                  << FakeResponse::error(404, u"gone"_s, u"No such video job"_s)
                                  << u"No such video job"_s << false;
    // The empty text stands for a message the row doesn't fix: the test then asks only that there
    // is some error.
    QTest::newRow("401 keeps it for after signing in")
        << u"motion"_s << FakeResponse::error(401, u"auth"_s, u"Login required"_s) << QString()
        << true;
}

void TestVideoDrafts::resumeOutcomes()
{
    QFETCH(QString, modelId);
    QFETCH(FakeResponse, gate);
    QFETCH(QString, error);
    QFETCH(bool, kept);
    VideoGenerationFixture &f = *m_fixture;
    f.session.service.removeRoute("GET", "/api/media/video-generations/vj-1");
    f.session.service.route(
        "GET",
        "/api/media/video-generations/vj-1",
        VideoGenerationFixture::job("succeeded", VideoGenerationFixture::videoResult()));
    f.session.service.removeRoute("POST", "/api/media/product-video-quality");
    f.session.service.route("POST", "/api/media/product-video-quality", gate);
    // Written straight into the draft as a remembered job, so each row starts from a restart
    // without having to run a generation first.
    PendingVideoGeneration pending{.jobId = u"vj-1"_s,
                                   .image = VideoGenerationFixture::lamp(),
                                   .modelId = modelId,
                                   .prompt = u"Directed"_s,
                                   .durationSeconds = 5};
    f.drafts.drafts.insert(f.scope(),
                           Json{{"productImage", VideoGenerationFixture::lamp().toJson()},
                                {"briefResult", Json::object()},
                                {"activeGeneration", pending.toJson()}});
    const std::unique_ptr<VideoCreationPageState> state = f.loadedState();
    QVERIFY(f.drive([&state] { return !state->generating(); }));
    if (!error.isEmpty())
        QCOMPARE(state->error(), error);
    else
        QVERIFY(state->error());
    // The page and the stored draft have to agree, otherwise the next start would offer a job that
    // the page has dropped, or lose one it has kept.
    QCOMPARE(state->activeGeneration().has_value(), kept);
    QCOMPARE(f.drafts.drafts.value(f.scope()).contains("activeGeneration"), kept);
    // The button tells the user which case it is: with a kept job it resumes, otherwise it starts
    // anew.
    QCOMPARE(state->generateControlLabel(),
             kept ? u"Resume video production"_s : u"Generate video"_s);
    // The model is looked up before the job is asked for, so a retired one ends the run without a
    // single poll.
    QCOMPARE(f.session.service.requests("GET", "/api/media/video-generations/vj-1").isEmpty(),
             modelId == u"retired");
}

// A remembered job without an id cannot be polled. It is dropped, while the image and brief beside
// it are restored as usual.
void TestVideoDrafts::emptyJobIdRestoresNone()
{
    VideoGenerationFixture &f = *m_fixture;
    f.drafts.drafts.insert(f.scope(),
                           Json{{"productImage", VideoGenerationFixture::lamp().toJson()},
                                {"briefResult", Json::object()},
                                {"activeGeneration", {{"jobId", ""}, {"modelId", "motion"}}}});
    const std::unique_ptr<VideoCreationPageState> state = f.loadedState();
    QVERIFY(state->productImage());
    QVERIFY(!state->activeGeneration());
    QVERIFY(!state->generating());
    // Lets manual time pass for any poll timer, and then a little real time for a request to reach
    // the service, before checking that none did.
    f.clock.advance(std::chrono::seconds(10));
    QTest::qWait(50);
    for (const RecordedRequest &request : f.session.service.requests())
        QVERIFY(!request.path.startsWith(u"/api/media/video-generations/"));
}

// The debounced save runs with nobody awaiting it, so its failure has no caller to go to. It is
// printed, shows no error on the page and leaves generating possible.
void TestVideoDrafts::storeFailureInADetachedSave()
{
    VideoGenerationFixture &f = *m_fixture;
    QTemporaryDir folder;
    std::unique_ptr<Preferences> preferences = Preferences::open(folder.filePath(u"p.json"_s));
    SharedPreferencesVideoDraftStore store(*preferences, f.clock);
    f.store = &store;
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    state->initState();
    // Created before the failing edit, so the message is caught when it is printed.
    const DebugPrintCapture printed;
    {
        // Covers the wait as well as the edit: the save runs only after the debounce, and lifting
        // the limit earlier would let it succeed.
        const FileSizeLimit full(1);
        state->motion().setText(u"Orbit"_s);
        f.clock.advance(std::chrono::milliseconds(450));
        QVERIFY(QTest::qWaitFor(
            [&printed] {
                return printed.lines().join(u'\n').contains(u"video draft save failed"_s);
            },
            2000));
    }
    // The page goes on.
    QVERIFY(!state->error());
    awaitTask(state->generate());
    QVERIFY(state->generating());
}

QTEST_MAIN(TestVideoDrafts)
#include "tst_video_drafts.moc"
