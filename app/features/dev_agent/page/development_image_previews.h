#pragma once

#include "features/dev_agent/engine/development_attachment.h"

#include <QByteArray>
#include <QList>
#include <QMap>

// The largest image a preview is made from, in bytes (20 MiB).
inline constexpr qint64 kDevelopmentPreviewSourceLimit = 20 * 1024 * 1024;

// Small PNG previews of the image attachments, fitting 360 by 240 (smaller images keep their
// size), keyed by the index among all attachments. An image that cannot be read, is too large
// or is not a regular file is left out.
QMap<int, QByteArray>
captureDevelopmentImagePreviews(const QList<DevelopmentAttachment> &attachments);
