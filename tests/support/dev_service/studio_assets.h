#pragma once

#include "fake_response.h"
#include "recorded_request.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QStringList>

#include <optional>

// The assets stage of the studio's story projects, kept per project for the run beside the
// story workspace whose "assets" it reads and changes. Extraction fills the story with assets
// of the four types (the story's own kept); candidates go from queued to running to succeeded
// over the polls of their list and show pictures this service draws; voices come from a small
// catalogue and their auditions are served here; the visual bible starts with one revision
// and reference bindings, and its style previews run over polls like candidates.
class StudioAssetsStore
{
public:
    using Json = nlohmann::ordered_json;

    // The answer for segments after the project id, or none for a path it does not keep.
    std::optional<FakeResponse> answer(const RecordedRequest &request,
                                       const QString &projectId,
                                       const QStringList &segments,
                                       Json &storyWorkspace);
    // "assets/{id}" (PATCH, DELETE) and "style-presets", outside any project.
    std::optional<FakeResponse> globalAnswer(const RecordedRequest &request,
                                             const QStringList &segments,
                                             QHash<QString, Json> &storyWorkspaces);

private:
    struct Project
    {
        bool seeded = false;
        Json visual;
        Json voices = Json::array();
        Json missing = Json::array();
        // Asset id to its candidates, and candidate or preview id to its polls so far.
        QHash<QString, Json> candidates;
        QHash<QString, Json> previews;
        QHash<QString, int> polls;
        Json policy;
    };

    Project &project(const QString &projectId, Json &storyWorkspace);
    void advance(Json &rows, const char *urlKey, const QString &projectId);
    FakeResponse candidatesOf(Project &project,
                              const QString &projectId,
                              const QString &assetId,
                              const QByteArray &host);
    Json newCandidate(Project &project,
                      const QString &projectId,
                      const QString &assetId,
                      const char *status);
    FakeResponse revise(Project &project, const Json &body);
    static Json absolute(Json value, const QByteArray &host);
    QString nextId(const char *prefix)
    {
        return QStringLiteral("%1-%2").arg(QString::fromLatin1(prefix)).arg(++m_serial);
    }

    QHash<QString, Project> m_projects;
    int m_serial = 0;
};
