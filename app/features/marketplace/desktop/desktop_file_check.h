#pragma once

#include "core/cancel_token.h"

#include <QCoroTask>
#include <QString>

#include <memory>

// Whether the file at path holds exactly size bytes whose SHA-256, in lower-case hexadecimal,
// is sha256Hex. Streams the file and lets the event loop run between chunks, so a large
// installer neither sits in memory nor freezes the window. The path must name the same file
// (device, inode, size, modification time) when the check ends as when it began, so what
// was hashed is what the path names afterwards. False when cancelToken is cancelled.
QCoro::Task<bool> desktopFileMatches(QString path,
                                     qint64 size,
                                     QString sha256Hex,
                                     std::shared_ptr<CancelToken> cancelToken);
