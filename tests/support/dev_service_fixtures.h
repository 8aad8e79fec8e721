#pragma once

#include "fake_response.h"

#include <QList>
#include <QString>
#include <QStringList>

class FakeService;

// The canned routes of the local development service, read from a folder of JSON files.
//
// Each *.json file holds an array of entries:
//   {"method": "GET", "path": "/api/...", "status": 200, "headers": {"name": "value"},
//    "delayMs": 0, and at most one of
//    "body": <any JSON> | "bodyText": "..." |
//    "events": [{"event": "...", "data": "..." or <any JSON>, "id": "..."}], "chunkDelayMs": 0}
// A path ending in "*" matches by prefix. Later entries replace earlier ones for the same
// method and path, and files are read in name order.
class DevServiceFixtures
{
public:
    struct Route
    {
        QString method;
        QString path;
        FakeResponse response;
    };

    // False at the first malformed file or entry, with error() naming both; nothing is kept.
    bool load(const QString &directory);
    // One file's content; fileName only names it in error().
    bool loadFile(const QString &fileName, const QByteArray &content);

    const QList<Route> &routes() const { return m_routes; }
    const QStringList &files() const { return m_files; }
    QString error() const { return m_error; }

    void applyTo(FakeService &service) const;

private:
    QList<Route> m_routes;
    QStringList m_files;
    QString m_error;
};
