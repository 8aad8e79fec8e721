/*
 * Plays the fixture project's delivery flow against a fake service loaded from the development
 * fixtures. Each test begins with a new service in init(), because the fixture's answers depend on
 * how often it has been asked. The manifest tests read the deliverable items and the version they
 * belong to. The job tests send a body built by deliveryOf() and then list the jobs through
 * jobAfterPolls(), where every listing counts as one poll that moves the delivery on. What a
 * finished delivery left behind is read back through a download or a new manifest.
 */
#include "tavvi_service_fixture.h"

#include "support/dev_service_fixtures.h"
#include "support/test_paths.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kOrg = u"org-a"_s;
const QString kProject = u"dev-tavvi-delivery"_s;
const std::string kVersion = "00000000-0000-4000-8000-000000000001";

// Builds the request for episode 1 at kVersion, the version the manifest normally names. The ids
// are taken by value and moved in, so a caller can pass a temporary array.
Json deliveryOf(const char *kind, Json ids)
{
    return Json{{"kind", kind},
                {"episodeNumber", 1},
                {"episodeVersionId", kVersion},
                {"jobIds", std::move(ids)}};
}

} // namespace

// The development service's delivery of the fixture project, as the delivery page reads it.
class TestTavviDeliveryDevService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void manifestHoldsEveryKindOfItem();
    void thirdManifestNamesAnotherVersion();
    void historySpansEpisodesAndVersions();
    void bundleFinishesAfterTwoPolls();
    void repairMakesNewTakes();

private:
    TavviJob jobAfterPolls(const QString &id, int polls);
    std::unique_ptr<TavviServiceFixture> m_fixture;
};

void TestTavviDeliveryDevService::init()
{
    m_fixture = std::make_unique<TavviServiceFixture>();
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(m_fixture->service);
}

// Lists the jobs the given number of times and returns the job as the last listing that held it
// showed it. Polls add up across calls within a test. An id that is never listed gives a default
// TavviJob, whose status then fails the caller's comparison.
TavviJob TestTavviDeliveryDevService::jobAfterPolls(const QString &id, int polls)
{
    TavviJob found;
    for (int i = 0; i < polls; ++i) {
        for (const TavviJob &job : awaitTask(m_fixture->tavvi->jobs(kOrg, kProject))) {
            if (job.id == id)
                found = job;
        }
    }
    return found;
}

void TestTavviDeliveryDevService::manifestHoldsEveryKindOfItem()
{
    const Json manifest = awaitTask(m_fixture->tavvi->deliveryManifest(kOrg, kProject, 1));
    QVERIFY(manifest.at("episodeVersionId") == Json(kVersion));
    QStringList names;
    bool unavailable = false;
    bool repaired = false;
    bool created = false;
    bool withoutModel = false;
    bool negativeBytes = false;
    // Counts the videos of each shot, to prove that shot 1 has several takes to choose between.
    QHash<qint64, int> takesOfShot;
    // Each flag stays true once one item has set it. Fields read with at() must be on every item,
    // since at() throws on a missing key; optional ones are tested with contains() first.
    for (const Json &item : manifest.at("items")) {
        names.append(QString::fromStdString(item.at("name").get<std::string>()));
        unavailable = unavailable || item.at("available") == Json(false);
        repaired = repaired || item.contains("repairedFrom");
        created = created || (item.at("kind") == Json("export") && item.contains("created"));
        withoutModel = withoutModel || !item.contains("model");
        negativeBytes = negativeBytes || item.at("bytes") == Json(-1);
        if (item.at("kind") == Json("video") && item.contains("shotId"))
            ++takesOfShot[item.at("shotId").get<qint64>()];
    }
    for (const QString &name : {u"=SUM(A1)"_s,
                                u"  -a"_s,
                                u"@x"_s,
                                u"Say \"cut\""_s,
                                u"Line one\nLine two"_s,
                                u"雾港夜市"_s})
        QVERIFY2(names.contains(name), qPrintable(name));
    QVERIFY(unavailable && repaired && created && withoutModel && negativeBytes);
    QVERIFY(takesOfShot.value(1) >= 2);
}

void TestTavviDeliveryDevService::thirdManifestNamesAnotherVersion()
{
    QStringList versions;
    // Four reads are needed to see that only the third answer differs and that the fourth returns
    // to the current version.
    for (int i = 0; i < 4; ++i) {
        const Json manifest = awaitTask(m_fixture->tavvi->deliveryManifest(kOrg, kProject, 1));
        versions.append(QString::fromStdString(manifest.at("episodeVersionId").get<std::string>()));
    }
    const QString current = QString::fromStdString(kVersion);
    QCOMPARE(versions, (QStringList{current, current, u"dev-other-version"_s, current}));
}

void TestTavviDeliveryDevService::historySpansEpisodesAndVersions()
{
    const QList<TavviJob> jobs = awaitTask(m_fixture->tavvi->jobs(kOrg, kProject));
    QVERIFY(jobs.size() > 30);
    QSet<QString> places;
    // Joins episode and version into one key, such as "2:original", so the set tells apart the
    // same version name in two episodes.
    for (const TavviJob &job : jobs)
        places.insert(QString::number(job.episodeNumber) + u':' + job.episodeVersionId);
    QVERIFY(places.contains(u"1:"_s + QString::fromStdString(kVersion)));
    QVERIFY(places.contains(u"1:original"_s));
    QVERIFY(places.contains(u"2:original"_s));
}

void TestTavviDeliveryDevService::bundleFinishesAfterTwoPolls()
{
    for (const char *kind : {"bundle", "jianying"}) {
        Json body = deliveryOf(kind, Json::array({"dlv-video-1a"}));
        // The editor draft also carries the folder it is meant for; the plain bundle is sent
        // without one.
        if (std::string(kind) == "jianying")
            body["draftRoot"] = "C:/Drafts";
        const TavviJob started = awaitTask(m_fixture->tavvi->deliver(kOrg, kProject, body));
        QCOMPARE(started.status, u"queued"_s);
        // Each call adds one poll to the same job: the first listing shows it running, the second,
        // made by the next line, shows it succeeded.
        QCOMPARE(jobAfterPolls(started.id, 1).status, u"running"_s);
        QCOMPARE(jobAfterPolls(started.id, 1).status, u"succeeded"_s);
        const HttpResponse download = awaitTask(m_fixture->client->get(
            u"/api/studio/tavvi/projects/dev-tavvi-delivery/jobs/%1/download"_s.arg(started.id)));
        QCOMPARE(download.headers.value(u"content-type"_s), std::optional(u"application/zip"_s));
    }
}

void TestTavviDeliveryDevService::repairMakesNewTakes()
{
    const TavviJob started = awaitTask(m_fixture->tavvi->deliver(
        kOrg, kProject, deliveryOf("repair_audio", Json::array({"dlv-video-3", "dlv-video-1a"}))));
    const TavviJob done = jobAfterPolls(started.id, 2);
    QCOMPARE(done.status, u"succeeded"_s);
    // Two takes were asked for and the job still succeeds as a whole, with one entry in done and
    // one in failed. The check below shows that the new take came from dlv-video-3.
    QCOMPARE(done.result.at("done").size(), size_t(1));
    QCOMPARE(done.result.at("failed").size(), size_t(1));
    const std::string take = done.result.at("done")[0].at("repairedJobId").get<std::string>();
    const Json manifest = awaitTask(m_fixture->tavvi->deliveryManifest(kOrg, kProject, 1));
    bool listed = false;
    for (const Json &item : manifest.at("items")) {
        if (item.at("id") == Json(take)) {
            listed = item.at("repairedFrom") == Json("dlv-video-3") && item.at("shotId") == Json(3);
        }
    }
    QVERIFY(listed);
}

// The test class is declared in this source file, so its moc output has to be included here for
// the Q_OBJECT code to be built.
QTEST_MAIN(TestTavviDeliveryDevService)
#include "tst_tavvi_delivery_dev_service.moc"
