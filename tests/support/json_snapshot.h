#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// Snapshot files of ordered_json for tests of request bodies and listings: one file per
// case, "<folder>/<name>.json", written with two-space indentation. Key order counts. Run a
// test with KESTRIN_UPDATE_SNAPSHOTS=1 in the environment to write the files from what the
// code makes now (then read the diff before committing them).
struct JsonSnapshotResult
{
    bool matches = false;
    // What differs, for QVERIFY2: the file, then the expected and the actual text.
    QString message;
};

JsonSnapshotResult
matchJsonSnapshot(const QString &folder, const QString &name, const nlohmann::ordered_json &actual);

#define KESTRIN_VERIFY_SNAPSHOT(folder, name, actual)                                              \
    do {                                                                                           \
        const JsonSnapshotResult kestrinSnapshot = matchJsonSnapshot((folder), (name), (actual));  \
        QVERIFY2(kestrinSnapshot.matches, qPrintable(kestrinSnapshot.message));                    \
    } while (false)
