#pragma once

#include <QString>

#include <optional>

// Where the coding agent looks for its tools. The application may not have been started from
// a shell, so its PATH is completed with the usual package-manager folders.

// The application's PATH, "/opt/homebrew/bin" and "/usr/local/bin", empty parts dropped, joined
// by ":". Computed at the first call and kept: a later change of PATH has no effect.
QString developmentSearchPath();
// Tests only: computes the search path again from the current PATH.
void recomputeDevelopmentSearchPathForTests();

// The first "<part>/<name>" on the search path, for absolute parts only, that exists and is no
// directory (links followed; execute permission is not tested). Throws
// DevelopmentProcessException (kExecutableNotFound) when there is none, and
// DevelopmentFileSystemException when a path cannot be checked.
QString developmentExecutable(const QString &name);

// The root of an installed Flutter SDK: two levels above the resolved "flutter" executable,
// else FLUTTER_ROOT, whichever is absolute and holds "packages/flutter/pubspec.yaml".
std::optional<QString> installedFlutterSdk();
