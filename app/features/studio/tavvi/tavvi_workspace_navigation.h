#pragma once

#include "features/studio/tavvi/tavvi_desktop_section.h"

#include <QMap>
#include <QString>

#include <optional>

// Where the user is in the workspace: stage, sections, decks and the task history.
struct TavviWorkspaceNavigation
{
    // 0 script, 1 characters and scenes, 2 storyboard, 3 video, 4 export and subtitles.
    int stage = 0;
    TavviDesktopSection desktopSection = TavviDesktopSection::episodes;
    // "characters", "scenes" or "creatures".
    QString assetKind = QStringLiteral("characters");
    // The chosen card of each deck, by deck key.
    QMap<QString, int> cardIndices;
    // The shot card in focus in the storyboard and video stages.
    std::optional<qint64> shotId;
    // Part of the text fields' identities: raised whenever the draft or the captions are
    // replaced from outside the fields, so the fields start again from the document.
    qint64 revision = 0;
    bool tasksOpen = false;
    // None for every episode.
    std::optional<qint64> taskEpisode;
    bool taskAllVersions = false;
    int taskPage = 0;
    bool scriptEditorOpen = false;
};
