/*
 * Runs one fixture timeline through StudioWorkflowStore::otio and checks the JSON that comes back
 * against a hand-written table of schemas and their fields. A recursive walk collects mismatches
 * as path-labelled lines and records which schemas it met, so one run reports all the mismatches
 * it finds. The test then uses that record to prove the fixture exercises the whole table, and
 * finishes with track structure and one known duration.
 */
#include "dev_service/studio_workflow.h"
#include "dev_service_fixtures.h"
#include "test_paths.h"

#include <QHash>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// The fields of each serialized schema the store writes, as the format publishes them.
const QHash<QString, QStringList> &schemaFields()
{
    // Shared by the stack, track, clip and gap entries below, so a change here alters what all
    // four must contain.
    static const QStringList item = {
        u"metadata"_s, u"name"_s, u"source_range"_s, u"effects"_s, u"markers"_s, u"enabled"_s};
    // OTIO_SCHEMA is left out of each list because check() skips that key when it gathers an
    // object's fields.
    static const QHash<QString, QStringList> fields = {
        {u"Timeline.1"_s, {u"metadata"_s, u"name"_s, u"global_start_time"_s, u"tracks"_s}},
        {u"Stack.1"_s, item + QStringList{u"children"_s}},
        {u"Track.1"_s, item + QStringList{u"children"_s, u"kind"_s}},
        {u"Clip.2"_s, item + QStringList{u"media_references"_s, u"active_media_reference_key"_s}},
        {u"Gap.1"_s, item},
        {u"TimeRange.1"_s, {u"duration"_s, u"start_time"_s}},
        {u"RationalTime.1"_s, {u"rate"_s, u"value"_s}},
        {u"ExternalReference.1"_s,
         {u"metadata"_s,
          u"name"_s,
          u"available_range"_s,
          u"available_image_bounds"_s,
          u"target_url"_s}},
    };
    return fields;
}

// Gives an empty string for non-objects and for a missing or non-string tag, which check() treats
// as having no schema.
QString schemaOf(const Json &value)
{
    return value.is_object() && value.contains("OTIO_SCHEMA") && value["OTIO_SCHEMA"].is_string()
               ? QString::fromStdString(value["OTIO_SCHEMA"].get<std::string>())
               : QString();
}

// Every object carrying a schema has exactly that schema's fields; the failures, one a line.
void check(const Json &value, const QString &where, QStringList &failures, QSet<QString> &seen)
{
    if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            check(value[i], where + u'[' + QString::number(i) + u']', failures, seen);
        return;
    }
    if (!value.is_object())
        return;
    const QString schema = schemaOf(value);
    if (!schema.isEmpty()) {
        // Recorded before the lookup, so unknown schemas are in the set too; its size means
        // coverage only once failures is known to be empty.
        seen.insert(schema);
        if (!schemaFields().contains(schema)) {
            failures.append(where + u": unknown schema "_s + schema);
        } else {
            QStringList keys;
            for (const auto &[key, unused] : value.items()) {
                if (key != "OTIO_SCHEMA")
                    keys.append(QString::fromStdString(key));
            }
            QStringList expected = schemaFields().value(schema);
            // Both lists are sorted because key order doesn't matter; a missing, extra or misspelt
            // field still makes them differ.
            keys.sort();
            expected.sort();
            if (keys != expected)
                failures.append(where + u": "_s + schema + u" has "_s + keys.join(u','));
        }
    }
    // Objects without a schema are still descended into, so tagged objects nested in plain maps
    // get checked. The contents of metadata are skipped, though the key itself must be present
    // where the table lists it.
    for (const auto &[key, child] : value.items()) {
        if (key != "metadata")
            check(child, where + u'.' + QString::fromStdString(key), failures, seen);
    }
}

} // namespace

// The development service's OTIO answer against the format's serialized schema; no reader of
// the format is packaged, so the names and fields are checked here by hand.
class TstStudioWorkflowOtio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixtureTimelineFollowsTheSchema();
};

void TstStudioWorkflowOtio::fixtureTimelineFollowsTheSchema()
{
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    const DevServiceRoute *route =
        fixtures.find(u"GET", u"/api/studio/projects/story-tide/timeline");
    QVERIFY(route);
    const Json timeline = Json::parse(route->responses.constFirst().body.toStdString())["timeline"];
    const Json otio = StudioWorkflowStore::otio(timeline);
    QStringList failures;
    QSet<QString> seen;
    check(otio, u"timeline"_s, failures, seen);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    // With no unknown schemas left, equal sizes mean each of the eight table entries occurred at
    // least once.
    QCOMPARE(seen.size(), schemaFields().size());
    QCOMPARE(schemaOf(otio["tracks"]), u"Stack.1"_s);
    for (const Json &track : otio["tracks"]["children"]) {
        QCOMPARE(schemaOf(track), u"Track.1"_s);
        QVERIFY(track["kind"] == Json("Video") || track["kind"] == Json("Audio"));
        for (const Json &child : track["children"])
            QVERIFY(schemaOf(child) == u"Clip.2"_s || schemaOf(child) == u"Gap.1"_s);
    }
    // Times are rational: rate and value both numbers, the value a whole frame count.
    const Json &range = otio["tracks"]["children"][0]["children"][1]["source_range"];
    // The fixture's first track needs a second child lasting 84 frames at 24 per second, which is
    // 3.5 seconds. JSON numbers compare by value, so an integer 84 would match too.
    QVERIFY(range["duration"]["rate"] == Json(24.0));
    QVERIFY(range["duration"]["value"] == Json(84.0));
}

QTEST_MAIN(TstStudioWorkflowOtio)
#include "tst_studio_workflow_otio.moc"
