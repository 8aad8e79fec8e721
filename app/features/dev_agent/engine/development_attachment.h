#pragma once

#include "features/dev_agent/engine/development_attachment_kind.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A file, image or folder attached to a turn.
struct DevelopmentAttachment
{
    // Absolute; after staging, the path of the staged copy.
    QString path;
    // Shown to the user and given to the agent: the path's last segment, or the name the
    // composer gave a pasted image.
    QString name;
    DevelopmentAttachmentKind kind = DevelopmentAttachmentKind::file;
    // The data of an image pasted from the clipboard, which has no file yet.
    std::optional<QByteArray> bytes;
};
