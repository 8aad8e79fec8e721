#pragma once

#include "dev_service/dev_service_route.h"

#include <QList>
#include <QString>
#include <QStringList>

class FakeService;

// The canned routes of the local development service, read from a folder of JSON files: one
// subfolder per area (chat/, legal/, ...; a folder holding *.json files at any depth must be
// a registered DevServiceArea), and any files at the top, which are served last, over the
// areas' routes.
//
// Each *.json file holds an array of entries:
//   {"method": "GET", "path": "/api/...",
//    "match": {"query": {"name": "value"}, "body": {"key": <any JSON>}, "bodyKeys": ["key"]},
//    and either one answer or "sequence": [<answer>, ...], answered in turn, the last one
//    repeating. An answer is
//    {"status": 200, "headers": {"name": "value"}, "delayMs": 0, and at most one of
//     "body": <any JSON> | "bodyText": "..." |
//     "bodyFile": "files/clip.mp4" (served with byte ranges; its type from the extension
//       unless the headers give Content-Type) |
//     "events": [{"event": "...", "data": "..." or <any JSON>, "id": "..."}] |
//     "chunks": ["raw text", ...] | "streamFile": "streams/run.sse" (one chunk per event),
//     "chunkDelayMs": 0 (with events, chunks or a stream file)}
// Files are named relative to the fixture file's folder. A path ending in "*" matches by
// prefix; "match" narrows a route to requests with these query items and top-level JSON body
// keys (exact values, or only present), and the most specific route that matches answers.
// Later entries replace earlier ones with the same method, path and match; files are read in
// name order.
class DevServiceFixtures
{
public:
    // False at the first malformed file or entry, with error() naming both; nothing is kept.
    bool load(const QString &directory);

    const QList<DevServiceRoute> &routes() const { return m_routes; }
    // Relative to the folder loaded, such as "chat/chat.json".
    const QStringList &files() const { return m_files; }
    QString error() const { return m_error; }

    // Only the routes of one area; an empty name gives the files at the top.
    DevServiceFixtures area(QStringView name) const;
    // The last route for the method and exact path, or null.
    const DevServiceRoute *find(QStringView method, QStringView path) const;

    // Serves every route as the files give it.
    void serve(FakeService &service) const;
    // Every registered area's routes and behaviour, then the files at the top.
    void applyTo(FakeService &service) const;

private:
    bool loadFile(const QString &directory, const QString &relativePath, const QString &area);

    QList<DevServiceRoute> m_routes;
    QStringList m_files;
    QString m_error;
};
