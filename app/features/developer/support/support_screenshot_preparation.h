#pragma once

#include "features/developer/support/support_screenshot.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSize>
#include <QString>

#include <optional>

// Checks a picked screenshot and re-encodes it as a PNG of at most 2 MiB, shrinking it edge by
// edge (1600, 1200, 900, 700 pixels) until it fits. Decoding and encoding run on a pooled
// thread. Fails with a FormatException: "Invalid screenshot" (size), "Unsupported screenshot"
// (signature), "Image too large" (pixels), "Animated screenshot" (frames) or "Screenshot too
// large" (no edge small enough).
QCoro::Task<SupportScreenshot> prepareSupportScreenshot(QString name, QByteArray bytes);

namespace SupportScreenshotRules {

inline constexpr qsizetype kMaxInputBytes = 10 * 1024 * 1024;
inline constexpr qint64 kMaxPixels = 12'000'000;

// "png", "jpeg" or "webp" by the file's signature; none for anything else.
std::optional<QByteArray> formatOf(const QByteArray &bytes);
// An animated PNG carries an "acTL" chunk before its first "IDAT" (Qt reads it as one frame).
bool isAnimatedPng(const QByteArray &bytes);
// The size at one longest edge: never larger, each side rounded half away from zero, at least 1.
QSize targetSize(QSize size, int edge);
// Every UTF-16 unit other than an ASCII letter or digit, "_", ".", "(", ")", space or "-" becomes
// "_", then ".png".
QString uploadName(const QString &name);

} // namespace SupportScreenshotRules
