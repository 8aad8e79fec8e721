#pragma once

#include "features/dev_agent/page/draft_value.h"
#include "features/dev_agent/runtime/development_plugin_skill.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ProjectWorkspace;

// One open "/" menu of a chat's draft: a new object at every edit that matches, compared by
// identity when its skills arrive.
class ClaudeSkillMenu
{
public:
    ClaudeSkillMenu(std::shared_ptr<ProjectWorkspace> chat,
                    DraftValue value,
                    QString query,
                    QString orgId);

    std::shared_ptr<ProjectWorkspace> chat;
    // The draft value the menu was made for.
    DraftValue value;
    // The name typed after the "/", lower-cased; may be empty.
    QString query;
    QString orgId;
    // The enabled skills whose lower-cased name contains query, in load order; none until loaded.
    std::optional<QList<DevelopmentPluginSkill>> skills;
    bool loadFailed = false;
    int highlighted = 0;

    // The skills shown, none while they load.
    QList<DevelopmentPluginSkill> listed() const
    {
        return skills.value_or(QList<DevelopmentPluginSkill>());
    }
    bool isLoading() const { return !skills && !loadFailed; }
};
