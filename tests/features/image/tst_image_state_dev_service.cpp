/*
 * Drives the image page's state, without widgets, through whole generations answered by the
 * simulated media routes. Each test takes a loaded state, starts work detached and then advances
 * it by hand with settleRequests() and poll(), so the number of polls is under the test's control.
 * The development routes must be registered before the state loads, because loading already reads
 * the models and the gallery from them.
 */
#include "image_state_fixture.h"

#include "support/dev_service/image.h"
#include "support/dev_service_fixtures.h"

#include "core/detached_task.h"
#include "support/test_paths.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

// The page state headless against the development service's media routes, as `make run`
// serves them.
class TestImageStateDevService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void promptGivesItsImagesAfterTwoPolls();
    void sixProductsRunThreeAtATime();
    void templateRestoresIntoTheState();

private:
    std::unique_ptr<ImageStateFixture> m_fixture;
};

void TestImageStateDevService::init()
{
    m_fixture = std::make_unique<ImageStateFixture>();
    DevServiceFixtures fixtures;
    // A failed check in init() makes Qt Test skip the test function, so broken fixtures are
    // reported here and not as odd results later.
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    registerImageDevService(m_fixture->session.service, fixtures.area(u"image"));
}

void TestImageStateDevService::promptGivesItsImagesAfterTwoPolls()
{
    const std::unique_ptr<ImageCreationPageState> state = m_fixture->loadedState();
    QCOMPARE(state->selectedModel()->id, u"kestrin-image-studio"_s);
    QCOMPARE(state->artifacts().size(), 24);
    state->setPrompt(u"A lighthouse at dusk"_s);
    ImageScenarioSettings settings = state->settings();
    settings.count = 2;
    state->setSettings(settings);
    // Detached because the task ends after polls that this test triggers itself; waiting for it
    // here would keep those polls from being made.
    runDetached(state->generate());
    m_fixture->settleRequests();
    m_fixture->poll(2);
    // Two polls leave the generation running and the third one completes it.
    QVERIFY(state->generating());
    m_fixture->poll();
    // The service draws the images as it answers; that takes a moment in a debug build.
    QTRY_VERIFY(!state->generating());
    QVERIFY(!state->error());
    QCOMPARE(state->results().size(), 2);
    // The refreshed gallery starts with the new images, newest first.
    QTRY_COMPARE(state->artifacts().constFirst().storageKey,
                 state->results().constLast().storageKey.value_or(QString()));
    // Results are in order of creation and the gallery is newest first, so the two run in opposite
    // directions: gallery entry 0 is the last result and entry 1 the first.
    QCOMPARE(state->artifacts().at(1).storageKey,
             state->results().constFirst().storageKey.value_or(QString()));
}

void TestImageStateDevService::sixProductsRunThreeAtATime()
{
    const std::unique_ptr<ImageCreationPageState> state = m_fixture->loadedState();
    state->selectScenario(ImageScenario::brandMerch);
    state->setReferences({state->artifacts().constFirst().reference()});
    ImageScenarioSettings settings = state->settings();
    settings.merchProducts = {u"t_shirt"_s,
                              u"baseball_cap"_s,
                              u"ceramic_mug"_s,
                              u"poster"_s,
                              u"sticker"_s,
                              u"keychain"_s};
    state->setSettings(settings);
    runDetached(state->generate());
    // Counts afresh on each call, as the batch items change with each poll.
    const auto running = [&state] {
        return std::ranges::count_if(state->batchItems(), [](const ImageBatchItem &item) {
            return item.status == ImageBatchItem::kRunning;
        });
    };
    m_fixture->settleRequests();
    QCOMPARE(running(), 3);
    // At three polls a generation, two waves of three products need about six rounds. The limit of
    // 12 leaves room and keeps a stuck batch from looping forever.
    for (int round = 0; round < 12 && state->generating(); ++round) {
        m_fixture->poll();
        QVERIFY(running() <= 3);
    }
    QTRY_VERIFY(!state->generating());
    QCOMPARE(state->results().size(), 6);
    QVERIFY(std::ranges::all_of(state->batchItems(), [](const ImageBatchItem &item) {
        return item.status == ImageBatchItem::kSucceeded;
    }));
}

void TestImageStateDevService::templateRestoresIntoTheState()
{
    const std::unique_ptr<ImageCreationPageState> state = m_fixture->loadedState();
    const auto found = std::ranges::find_if(state->artifacts(), &ImageArtifact::canApplyTemplate);
    QVERIFY(found != state->artifacts().cend());
    // Copied because applying the template changes the state, and the comparisons below should not
    // depend on an iterator into its list.
    const ImageArtifact artifact = *found;
    awaitTask(state->applyGenerationTemplate(artifact));
    QCOMPARE(state->scenario(), artifact.generationTemplate->scenario);
    QCOMPARE(state->prompt(), artifact.generationTemplate->prompt);
    QVERIFY(state->selectedModel());
    // A template may ask for a scenario that the current model lacks, so the model selected
    // afterwards must support it.
    QVERIFY(state->selectedModel()->supportsScenario(state->scenario()));
    QVERIFY(!state->error());
}

QTEST_MAIN(TestImageStateDevService)
#include "tst_image_state_dev_service.moc"
