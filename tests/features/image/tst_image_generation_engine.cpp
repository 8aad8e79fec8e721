/*
 * Steps the page state through generations without real waiting. A test sets the input, starts
 * generate detached, lets the create requests reach the fake job server with settleRequests, sets
 * what a job answers, and moves the manual clock on with poll. The order matters: a job can be
 * looked up only once its create request has arrived, and a changed answer is seen only at the
 * next poll. Jobs are numbered as they arrive, so job-1 is the first create request. The checks
 * read the state, the recorded request bodies and the number of calls sent.
 */
#include "image_state_fixture.h"

#include "core/detached_task.h"
#include "core/reporting/content_report_id.h"

#include "support/json_compare.h"
#include "support/json_snapshot.h"
#include "support/test_paths.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace ImageStudio;
using namespace std::chrono_literals;

namespace {

const QString kSnapshots = TestPaths::source(KESTRIN_IMAGE_SNAPSHOTS);

UploadedReferenceImage reference(const QString &key)
{
    // The key doubles as the name, and the fields not listed keep their defaults. Designated
    // initialisers must stay in the order in which the type declares its fields.
    return UploadedReferenceImage{.storageKey = key, .mimeType = u"image/png"_s, .name = key};
}

// Gives the statuses in item order, so one comparison covers the whole batch.
QStringList itemStatuses(const ImageCreationPageState &state)
{
    QStringList statuses;
    for (const ImageBatchItem &item : state.batchItems())
        statuses.append(item.status);
    return statuses;
}

QString text(const Json &json, const char *key)
{
    // A missing key gives an empty string, but a key that holds null or a number makes get throw,
    // so this is only for fields that are text when present.
    return QString::fromStdString(json.value(key, Json("")).get<std::string>());
}

} // namespace

// The generation engine against a fake job server and a manual clock: single jobs, both
// batches, stale runs, retries and the request bodies.
class TestImageGenerationEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void singleJobGivesItsResultsAndOneRefresh();
    void failedJob_data();
    void failedJob();
    void emptySuccessIsPolledUntilThePatienceEnds();
    void failedPollFailsAtOnce();
    void merchBatchRunsThreeAtATime();
    void stylingBatchSharesOneBatchId();
    void stylingLabelsInChinese();
    void scenarioChangeMidBatchStopsEverything();
    void nothingIsSentAfterClose();
    void retryKeepsTheConfiguration();
    void uuidFromFixedBytes_data();
    void uuidFromFixedBytes();
    void requestBodies_data();
    void requestBodies();
};

void TestImageGenerationEngine::singleJobGivesItsResultsAndOneRefresh()
{
    ImageStateFixture fixture;
    // Declared after the fixture, so the state is destroyed first, while the service and clock of
    // the fixture still exist.
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    state->setPrompt(u"  A red kite  "_s);
    // Loading the state has already fetched the gallery, so refreshes are counted from here and
    // not from zero.
    const qsizetype galleryLoads = fixture.requestCount("GET", "/api/media/artifacts");
    const qint64 token = state->generationToken();
    // Awaiting generate here would not end, since the job advances only when the test moves the
    // clock. Detached, it runs up to its first wait, which is why the flag and the token can be
    // checked straight away.
    runDetached(state->generate());
    QVERIFY(state->generating());
    QCOMPARE(state->generationToken(), token + 1);
    fixture.settleRequests();
    QCOMPARE(fixture.jobs.jobIds(), QStringList{u"job-1"_s});
    // The blanks around the prompt are trimmed before it is sent.
    QCOMPARE(text(fixture.jobs.request(u"job-1"_s), "prompt"), u"A red kite"_s);
    // Creating the job doesn't poll it; the first poll comes after a full interval.
    QCOMPARE(fixture.jobs.polls(u"job-1"_s), 0);
    fixture.poll();
    QCOMPARE(fixture.jobs.polls(u"job-1"_s), 1);
    QVERIFY(state->generating());
    fixture.jobs.succeed(u"job-1"_s, 2);
    fixture.poll();
    QCOMPARE(fixture.jobs.polls(u"job-1"_s), 2);
    QVERIFY(!state->generating());
    QCOMPARE(state->results().size(), 2);
    // The second of the two results has the URL that ends in -2, which shows that the order of the
    // answer is kept.
    QCOMPARE(state->results().at(1).url, u"https://cdn.test/job-1-2.png"_s);
    QVERIFY(!state->error());
    QCOMPARE(fixture.requestCount("GET", "/api/media/artifacts"), galleryLoads + 1);
    // The run is over: time passes without another request.
    const qsizetype sent = fixture.session.service.requestCount();
    fixture.poll(3);
    QCOMPARE(fixture.session.service.requestCount(), sent);
    // A timer left here would mean that some wait of the finished run is still alive.
    QCOMPARE(fixture.clock.pendingTimers(), 0);
}

void TestImageGenerationEngine::failedJob_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    const QString fallback = u"Image generation failed. Please try again."_s;
    // The rows show that failed and reconciling end a run alike: the server's error text is shown
    // when there is one, otherwise the general message. The error code doesn't appear in the
    // message.
    QTest::newRow("failed with an error")
        << QByteArray(R"({"status": "failed", "error": "Prompt blocked", "error_code": "policy"})")
        << u"Prompt blocked"_s;
    QTest::newRow("failed without one") << QByteArray(R"({"status": "failed"})") << fallback;
    QTest::newRow("reconciling with an error")
        << QByteArray(R"({"status": "reconciling", "error": "Lost the worker"})")
        << u"Lost the worker"_s;
    QTest::newRow("reconciling without one")
        << QByteArray(R"({"status": "reconciling"})") << fallback;
}

void TestImageGenerationEngine::failedJob()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    state->setPrompt(u"A red kite"_s);
    const qsizetype galleryLoads = fixture.requestCount("GET", "/api/media/artifacts");
    runDetached(state->generate());
    fixture.settleRequests();
    // The answer is set after the create request has arrived and before the first poll, so that
    // poll is the one that sees it.
    fixture.jobs.setAnswer(u"job-1"_s, Json::parse(answer.toStdString()));
    fixture.poll();
    QVERIFY(!state->generating());
    // The expected text is wrapped because QCOMPARE wants both sides to be of the same type; it
    // also tells a missing error from an empty one.
    QCOMPARE(state->error(), std::optional<QString>(message));
    QVERIFY(state->results().isEmpty());
    // A failed run refreshes the gallery once too, just like a successful one.
    QCOMPARE(fixture.requestCount("GET", "/api/media/artifacts"), galleryLoads + 1);
}

void TestImageGenerationEngine::emptySuccessIsPolledUntilThePatienceEnds()
{
    // Ten-minute polls reach the thirty minutes in a few steps.
    constexpr std::chrono::milliseconds kLongInterval = 10min;
    ImageStateFixture fixture;
    // The state gets the same interval that is given to poll below; if the two differed, one step
    // of the clock would no longer be one poll.
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState({}, kLongInterval);
    state->setPrompt(u"A red kite"_s);
    runDetached(state->generate());
    fixture.settleRequests();
    // Success without any picture is not taken as the end, so the run goes on polling.
    fixture.jobs.setAnswer(u"job-1"_s, Json::parse(R"({"status": "succeeded", "data": []})"));
    // At 10, 20 and 30 minutes: not more than thirty yet.
    fixture.poll(3, kLongInterval);
    QCOMPARE(fixture.jobs.polls(u"job-1"_s), 3);
    QVERIFY(state->generating());
    // The fourth poll comes at 40 minutes, past the limit of thirty, and ends the run with a
    // message that sends the user to the gallery.
    fixture.poll(1, kLongInterval);
    QCOMPARE(fixture.jobs.polls(u"job-1"_s), 4);
    QVERIFY(!state->generating());
    QCOMPARE(state->error(),
             std::optional<QString>(
                 u"The image is still generating in the background. Check the gallery shortly."_s));
}

void TestImageGenerationEngine::failedPollFailsAtOnce()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    state->setPrompt(u"A red kite"_s);
    runDetached(state->generate());
    fixture.settleRequests();
    // Here the poll request itself fails, unlike a job that answers with a failed status.
    fixture.jobs.failPolls(u"job-1"_s);
    fixture.poll();
    QCOMPARE(fixture.jobs.polls(u"job-1"_s), 1);
    QVERIFY(!state->generating());
    QCOMPARE(state->error(), std::optional<QString>(u"Poll broke"_s));
    // There is no second try: two more intervals pass and the count of polls stays at one.
    fixture.poll(2);
    QCOMPARE(fixture.jobs.polls(u"job-1"_s), 1);
}

void TestImageGenerationEngine::merchBatchRunsThreeAtATime()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    state->selectScenario(ImageScenario::brandMerch);
    state->setReferences({reference(u"brand/logo.png"_s)});
    ImageScenarioSettings settings = state->settings();
    // The order of this list is the order of the batch items, and the checks on labels and start
    // order rely on it.
    const QStringList products{
        u"t_shirt"_s, u"ceramic_mug"_s, u"poster"_s, u"sticker"_s, u"notebook"_s, u"keychain"_s};
    settings.merchProducts = products;
    state->setSettings(settings);
    const qsizetype galleryLoads = fixture.requestCount("GET", "/api/media/artifacts");
    runDetached(state->generate());
    // The items are there before any request has been answered, so a view can show the whole batch
    // at once.
    QCOMPARE(state->batchItems().size(), 6);
    QCOMPARE(state->batchItems().at(1).label,
             AppStrings::english().imageOptionLabel(u"ceramic_mug"_s));
    fixture.settleRequests();
    QCOMPARE(fixture.jobs.jobIds().size(), 3);
    QCOMPARE(itemStatuses(*state),
             (QStringList{u"running"_s,
                          u"running"_s,
                          u"running"_s,
                          u"creating"_s,
                          u"creating"_s,
                          u"creating"_s}));
    // Which of the first three gets which job id depends on arrival, so the id is looked up in the
    // list. An item without a job gives an empty string and fails.
    QVERIFY(fixture.jobs.jobIds().contains(state->batchItems().at(0).jobId.value_or(QString())));

    // The first to finish frees a worker for the fourth product; never more than three run.
    const QList<ImageBatchItem> before = state->batchItems();
    // The job is found through its item, since item 1 need not be job-2.
    fixture.jobs.succeed(*state->batchItems().at(1).jobId);
    fixture.poll();
    // The list was replaced, not edited: what a view held is as it was.
    QVERIFY(!before.isSharedWith(state->batchItems()));
    QCOMPARE(before.at(1).status, u"running"_s);
    // Three jobs were created, one has ended and its worker took the fourth product: four jobs in
    // total, three of them running.
    QCOMPARE(fixture.jobs.jobIds().size(), 4);
    QCOMPARE(fixture.jobs.running().size(), 3);
    QCOMPARE(state->batchItems().at(1).status, u"succeeded"_s);
    QCOMPARE(state->batchItems().at(3).status, u"running"_s);
    // Each round ends one job and polls, so that the state sees it and starts the next product.
    // Two rounds bring in the last two products and three more empty the server.
    while (!fixture.jobs.running().isEmpty()) {
        QVERIFY(fixture.jobs.running().size() <= 3);
        fixture.jobs.succeed(fixture.jobs.running().constFirst());
        fixture.poll();
    }
    QCOMPARE(fixture.jobs.jobIds().size(), 6);
    // The first three go out together, so they may arrive in any order; the rest follow one
    // by one as workers come free.
    QStringList startOrder;
    for (const QString &id : fixture.jobs.jobIds())
        startOrder.append(text(fixture.jobs.request(id)["scenarioConfig"], "productKey"));
    QStringList firstThree = startOrder.mid(0, 3);
    firstThree.sort();
    QStringList expectedFirst = products.mid(0, 3);
    expectedFirst.sort();
    // Both lists are sorted to compare the first three as a set, while the remaining three must
    // match in order.
    QCOMPARE(firstThree, expectedFirst);
    QCOMPARE(startOrder.mid(3), products.mid(3));
    QTRY_VERIFY(!state->generating());
    QCOMPARE(state->results().size(), 6);
    // One gallery refresh for the whole batch.
    QTRY_COMPARE(fixture.requestCount("GET", "/api/media/artifacts"), galleryLoads + 1);
    // Results follow the order of the items and not of completion: item 1 finished first, yet the
    // first result belongs to item 0.
    QCOMPARE(state->results().at(0).url,
             u"https://cdn.test/%1-1.png"_s.arg(*state->batchItems().at(0).jobId));
}

void TestImageGenerationEngine::stylingBatchSharesOneBatchId()
{
    ImageStateFixture fixture;
    // Fixed bytes in place of random ones make the batch id predictable.
    const QByteArray bytes = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState(bytes);
    state->selectScenario(ImageScenario::virtualStyling);
    state->setReferences({reference(u"bags/tote.png"_s), reference(u"bags/detail.png"_s)});
    ImageScenarioSettings settings = state->settings();
    settings.stylingScenes = {u"warm_studio"_s, u"city_street"_s};
    state->setSettings(settings);
    runDetached(state->generate());
    // Two bytes differ from the input rule of plain copying: the seventh changes from 66 to 46 to
    // mark version 4. The ninth, 88, already starts with the variant bits 10 and stays as it is.
    const QString batchId = u"00112233-4455-4677-8899-aabbccddeeff"_s;
    QCOMPARE(state->batchItems().size(), 4);
    // Two scenes are shared among four looks in turn: looks 0 and 2 get the first scene, looks 1
    // and 3 the second.
    const QStringList scenes{
        u"warm_studio"_s, u"city_street"_s, u"warm_studio"_s, u"city_street"_s};
    for (int i = 0; i < 4; ++i) {
        const ImageBatchItem &item = state->batchItems().at(i);
        // The item id is the batch id, a colon and the index from 0, while the label counts from
        // 1.
        QCOMPARE(item.id, batchId + u':' + QString::number(i));
        QCOMPARE(item.label, u"Look %1"_s.arg(i + 1));
        QCOMPARE(text(item.scenarioConfig, "batchId"), batchId);
        QCOMPARE_JSON(item.scenarioConfig["lookIndex"], Json(i));
        QCOMPARE_JSON(item.scenarioConfig["lookCount"], Json(4));
        QCOMPARE(text(item.scenarioConfig, "sceneKey"), scenes.at(i));
    }
    fixture.settleRequests();
    // This batch runs two jobs at a time, where the merchandise batch runs three.
    QCOMPARE(fixture.jobs.jobIds().size(), 2);
    fixture.jobs.succeed(u"job-1"_s);
    fixture.poll();
    QCOMPARE(fixture.jobs.jobIds().size(), 3);
    QCOMPARE(fixture.jobs.running().size(), 2);
    // The third job is look 2. It asks for one picture only, as each look is a job of its own, and
    // its request id ends in the item id, which keeps the jobs of a batch apart.
    const Json third = fixture.jobs.request(u"job-3"_s);
    QCOMPARE(text(third["scenarioConfig"], "batchId"), batchId);
    QCOMPARE_JSON(third["count"], Json(1));
    QVERIFY(text(third, "requestId").endsWith(batchId + u":2"_s));
    // The first reference is sent as the main product picture and the one after it as a detail, so
    // the order of the references has a meaning.
    QCOMPARE_JSON(third["references"],
                  Json::parse(R"([{"storageKey": "bags/tote.png", "role": "product_primary"},
                                  {"storageKey": "bags/detail.png", "role": "product_detail"}])"));
}

void TestImageGenerationEngine::stylingLabelsInChinese()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    // The language is set before generate, because the labels are made together with the batch
    // items.
    state->setStrings(AppStrings::chinese());
    state->selectScenario(ImageScenario::virtualStyling);
    state->setReferences({reference(u"bags/tote.png"_s)});
    runDetached(state->generate());
    QStringList labels;
    for (const ImageBatchItem &item : state->batchItems())
        labels.append(item.label);
    QCOMPARE(labels, (QStringList{u"造型 1"_s, u"造型 2"_s, u"造型 3"_s, u"造型 4"_s}));
    // The jobs never get a final answer in this test, so closing is what ends the run.
    state->close();
}

void TestImageGenerationEngine::scenarioChangeMidBatchStopsEverything()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    state->selectScenario(ImageScenario::brandMerch);
    state->setReferences({reference(u"brand/logo.png"_s)});
    ImageScenarioSettings settings = state->settings();
    settings.merchProducts = {u"t_shirt"_s, u"poster"_s, u"sticker"_s, u"notebook"_s};
    state->setSettings(settings);
    runDetached(state->generate());
    fixture.settleRequests();
    fixture.poll();
    // With four products and three workers, one interval gives three polls, and the fourth product
    // is still waiting.
    QCOMPARE(fixture.jobs.totalPolls(), 3);
    // The job is now done on the server, but no poll has seen it. If the old run went on, its next
    // poll would bring in a result and start the fourth product.
    fixture.jobs.succeed(u"job-1"_s);

    state->selectScenario(ImageScenario::textToImage);
    QVERIFY(state->batchItems().isEmpty());
    QVERIFY(!state->generating());
    // The retired waits end at once, from the event loop.
    ManualClock::settle();
    QCOMPARE(fixture.clock.pendingTimers(), 0);
    // The spy is attached after the change of scenario has settled, so any signal it counts would
    // come from the retired run.
    QSignalSpy changes(state.get(), &ImageCreationPageState::changed);
    fixture.poll(3);
    QCOMPARE(fixture.jobs.totalPolls(), 3);
    // Still three jobs: the product that was waiting is never sent.
    QCOMPARE(fixture.jobs.jobIds().size(), 3);
    QVERIFY(state->batchItems().isEmpty());
    QVERIFY(state->results().isEmpty());
    QCOMPARE(changes.count(), 0);
}

void TestImageGenerationEngine::nothingIsSentAfterClose()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    state->setPrompt(u"A red kite"_s);
    runDetached(state->generate());
    fixture.settleRequests();
    fixture.poll();
    // The run is closed in the middle of a wait, after one poll that found the job running.
    state->close();
    ManualClock::settle();
    QCOMPARE(fixture.clock.pendingTimers(), 0);
    const qsizetype sent = fixture.session.service.requestCount();
    // The success set here would be picked up by any poll still to come, so the empty results and
    // the unchanged request count show that none was sent.
    fixture.jobs.succeed(u"job-1"_s);
    fixture.poll(3);
    QCOMPARE(fixture.session.service.requestCount(), sent);
    QVERIFY(state->results().isEmpty());
}

void TestImageGenerationEngine::retryKeepsTheConfiguration()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    state->selectScenario(ImageScenario::brandMerch);
    state->setReferences({reference(u"brand/logo.png"_s)});
    state->setPrompt(u"First"_s);
    ImageScenarioSettings settings = state->settings();
    settings.merchBrandName = u"Acme"_s;
    state->setSettings(settings);
    runDetached(state->generate());
    fixture.settleRequests();
    fixture.jobs.setAnswer(u"job-1"_s, Json::parse(R"({"status": "failed", "error": "Oops"})"));
    fixture.poll();
    QTRY_VERIFY(!state->generating());
    // A copy is kept, since the retry replaces the item in the state while the old configuration
    // is still needed for comparison.
    const ImageBatchItem failed = state->batchItems().constFirst();
    QCOMPARE(failed.status, u"failed"_s);
    QCOMPARE(failed.error, std::optional<QString>(u"Oops"_s));
    const Json firstConfig = failed.scenarioConfig;

    // Everything is changed between failure and retry, so the new request shows which values come
    // from the failed item and which from the page as it is now.
    state->setPrompt(u"  Second  "_s);
    settings = state->settings();
    settings.count = 3;
    settings.merchBrandName = u"Other"_s;
    state->setSettings(settings);
    state->setReferences({reference(u"brand/new.png"_s)});
    const qint64 token = state->generationToken();
    runDetached(state->retryBatchItem(failed));
    // A retry carries on the same run and takes no new token, unlike generate, which raises it by
    // one.
    QCOMPARE(state->generationToken(), token);
    QVERIFY(state->generating());
    // Reset to "creating" and started at once: running, without the old job and error.
    QCOMPARE(state->batchItems().constFirst().status, u"running"_s);
    QVERIFY(!state->batchItems().constFirst().error);
    // The item already counts as running, but its new job id comes only with the answer to the
    // create request.
    QVERIFY(!state->batchItems().constFirst().jobId);
    fixture.settleRequests();
    const Json retried = fixture.jobs.request(u"job-2"_s);
    // The scenario configuration is that of the failed item, so the brand is still Acme and not
    // Other. Prompt, count and references are the current ones, with the prompt trimmed.
    QCOMPARE_JSON(retried["scenarioConfig"], firstConfig);
    QCOMPARE(text(retried["scenarioConfig"], "brandName"), u"Acme"_s);
    QCOMPARE(text(retried, "prompt"), u"Second"_s);
    QCOMPARE_JSON(retried["count"], Json(3));
    QCOMPARE_JSON(retried["references"], Json::parse(R"([{"storageKey": "brand/new.png"}])"));
    fixture.jobs.succeed(u"job-2"_s);
    fixture.poll();
    QTRY_VERIFY(!state->generating());
    QCOMPARE(state->batchItems().constFirst().status, u"succeeded"_s);
    // The first try gave no result, so the one from the retry is the only one.
    QCOMPARE(state->results().size(), 1);
}

void TestImageGenerationEngine::uuidFromFixedBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("uuid");
    // Byte 06 becomes 46 for the version and byte 08 becomes 88 for the variant; the other bytes
    // are written out as they are.
    QTest::newRow("counting") << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")
                              << u"00010203-0405-4607-8809-0a0b0c0d0e0f"_s;
    // With all bits set the version byte ff turns into 4f and the variant byte ff into bf, so bits
    // are cleared as well as set.
    QTest::newRow("all set") << QByteArray(16, char(0xff))
                             << u"ffffffff-ffff-4fff-bfff-ffffffffffff"_s;
    QTest::newRow("all clear") << QByteArray(16, char(0))
                               << u"00000000-0000-4000-8000-000000000000"_s;
    // Fifteen bytes are not enough for an id, and the answer is an empty string, not a padded one.
    QTest::newRow("too few") << QByteArray(15, char(1)) << QString();
}

void TestImageGenerationEngine::uuidFromFixedBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, uuid);
    QCOMPARE(uuidV4FromBytes(bytes), uuid);
    // The state's own id function is compared only for a full set of bytes; the short row tests
    // the free function alone.
    if (bytes.size() == 16) {
        ImageStateFixture fixture(false);
        QCOMPARE(fixture.makeState(bytes)->uuidV4(), uuid);
    }
}

void TestImageGenerationEngine::requestBodies_data()
{
    QTest::addColumn<ImageScenario>("scenario");
    QTest::addColumn<QString>("snapshot");
    // The second column names the stored body that the request is compared with, so a new scenario
    // needs both a row here and a snapshot.
    QTest::newRow("text to image, references as prompt materials")
        << ImageScenario::textToImage << u"text_to_image"_s;
    QTest::newRow("reshoot, references as references")
        << ImageScenario::productReshoot << u"product_reshoot"_s;
    QTest::newRow("vary without types, output auto") << ImageScenario::varyImage << u"vary_image"_s;
    QTest::newRow("icon maker") << ImageScenario::iconMaker << u"icon_maker"_s;
    QTest::newRow("merchandise") << ImageScenario::brandMerch << u"brand_merch"_s;
    QTest::newRow("styling") << ImageScenario::virtualStyling << u"virtual_styling"_s;
}

void TestImageGenerationEngine::requestBodies()
{
    QFETCH(ImageScenario, scenario);
    QFETCH(QString, snapshot);
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state =
        fixture.loadedState(QByteArray::fromHex("0f0e0d0c0b0a09080706050403020100"));
    state->selectScenario(scenario);
    state->setPrompt(u" Studio light, soft shadow "_s);
    // Varying an image gets one reference, the icon maker none, and the other scenarios two.
    if (scenario == ImageScenario::varyImage)
        state->setReferences({reference(u"refs/one.png"_s)});
    else if (scenario != ImageScenario::iconMaker)
        state->setReferences({reference(u"refs/one.png"_s), reference(u"refs/two.png"_s)});
    // The same settings are used in each row, so if a field of another scenario begins to enter a
    // body, the snapshot comparison fails.
    ImageScenarioSettings settings = state->settings();
    settings.count = 2;
    settings.variationTypes = {};
    settings.iconAssetType = u"ui_icon"_s;
    settings.iconStyle = u"sharp_outline"_s;
    settings.iconPalette = u"custom"_s;
    settings.iconColors = {u"#112233"_s, u"#AABBCC"_s};
    // The blanks around the brand names are deliberate input, so the snapshots also fix how such
    // names are sent.
    settings.iconBrandName = u"  Owl  "_s;
    settings.merchProducts = {u"ceramic_mug"_s};
    settings.merchProductColors = {{u"ceramic_mug"_s, u"#FFFFFF"_s}};
    settings.merchBrandName = u" Acme "_s;
    settings.merchBrandColors = {u"#FF0000"_s};
    settings.stylingProductCategory = u"apparel"_s;
    settings.stylingApparelKind = u"dress"_s;
    settings.stylingModelSource = u"catalog"_s;
    settings.stylingModelPresetId = u"look_03"_s;
    // One look here, and one merchandise product above, keep each batch to a single job, which the
    // count below relies on.
    settings.stylingLookCount = 1;
    state->setSettings(settings);
    // The preset is looked up by its key, so the test doesn't depend on its place in the list.
    if (scenario == ImageScenario::varyImage) {
        for (const ImageOutputPreset &preset : imageOutputPresets()) {
            if (preset.key == u"auto")
                state->setOutputPreset(preset);
        }
    }
    // Missing input is reported here, and not later as a job that was never created.
    QVERIFY(state->hasRequiredInput());
    runDetached(state->generate());
    fixture.settleRequests();
    QCOMPARE(fixture.jobs.jobIds().size(), 1);
    KESTRIN_VERIFY_SNAPSHOT(kSnapshots, snapshot, fixture.jobs.request(u"job-1"_s));
    state->close();
}

QTEST_MAIN(TestImageGenerationEngine)
#include "tst_image_generation_engine.moc"
