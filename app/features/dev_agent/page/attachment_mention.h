#pragma once

#include "features/dev_agent/page/draft_value.h"
#include "features/dev_agent/page/mention_entry.h"
#include "features/dev_agent/page/mention_index.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ProjectWorkspace;

// One open "@" menu of a chat's draft. Held by shared pointer: the page state compares the
// open one by identity, so work started for an older menu never lands in a newer one.
class AttachmentMention
{
public:
    static constexpr qsizetype kMatchLimit = 6;
    // The kinds offered while the query is empty: file, image, folder.
    static constexpr int kKindRows = 3;

    AttachmentMention(std::shared_ptr<ProjectWorkspace> chat, qsizetype start);

    std::shared_ptr<ProjectWorkspace> chat;
    // Offset of the "@" in the draft text.
    qsizetype start = 0;
    // The draft value of the last update; the menu applies only while the draft is exactly so.
    DraftValue value;
    // The text after the "@", trimmed and lower-cased.
    QString query;
    // The walk of the project folder has been started.
    bool indexing = false;
    // The project's files and folders; none until the walk has finished.
    std::optional<MentionIndex> paths;
    // The best entries for query, best first; at most kMatchLimit.
    QList<MentionEntry> matches;
    int highlighted = 0;

    // Ranks paths for query: the path equal, the name equal, either starting with it, the path
    // containing it; ties by relativePath in code-unit order. Resets the highlight.
    void updateMatches();
    // The rows the keys move through: the matches, or the three kinds while query is empty.
    int rowCount() const;
};
