#pragma once

#include "features/dev_agent/engine/development_access.h"
#include "features/dev_agent/engine/development_attachment.h"

#include <QList>
#include <QString>

#include <optional>

// The instructions a coding agent gets for one turn.
class DevelopmentPrompt
{
public:
    struct Input
    {
        QString task;
        DevelopmentAccess access = DevelopmentAccess::workspaceWrite;
        // Staged copies.
        QList<DevelopmentAttachment> attachments;
        // Earlier turns of the chat, or empty.
        QString context;
        std::optional<QString> flutterSdkRoot;
        // The task invokes a plugin skill ("/plugin:skill ...") and opens the prompt.
        bool skillCommand = false;
    };

    static QString build(const Input &input);
    // The section naming the attachments (names and paths as JSON strings); empty for none.
    static QString attachmentContext(const QList<DevelopmentAttachment> &attachments);
    // Whether task starts with "/plugin:skill" followed by white space or its end.
    static bool startsWithSkillCommand(const QString &task);
};
