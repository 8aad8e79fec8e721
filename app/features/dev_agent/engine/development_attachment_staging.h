#pragma once

#include "features/dev_agent/engine/development_attachment.h"

#include <QList>
#include <QString>

// Copies a turn's attachments into "<root>/attachments/<i>/<name>" (a pasted image as
// clipboard.png), within the limits of one turn: 10 attachments, 20 MiB of file content and
// 1,000 entries (every file and folder, the attached folder included). Links inside a folder
// and ".git" folders are left out. Returns the staged attachments in the same order; throws
// DevelopmentException for what the user attached and DevelopmentFileSystemException for
// what the disk refused. The caller deletes a partly staged tree with its root.
QList<DevelopmentAttachment> stageDevelopmentAttachments(const QString &root,
                                                         const QList<DevelopmentAttachment> &items);
