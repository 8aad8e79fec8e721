#pragma once

#include "core/cancel_token.h"
#include "core/file_identity.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// Whether the file at path holds exactly size bytes whose SHA-256, in lower-case hexadecimal,
// is sha256Hex: its identity then, none otherwise. Streams the file and lets the event loop
// run between chunks, so a large installer neither sits in memory nor freezes the window.
// The file is made read-only first, and the path must name it with the same identity when
// the check ends as when it began, so what was hashed is what the path names afterwards;
// whoever opens it later compares that identity again. None when cancelToken is cancelled.
QCoro::Task<std::optional<FileIdentity>> desktopVerifiedFile(
    QString path, qint64 size, QString sha256Hex, std::shared_ptr<CancelToken> cancelToken);
