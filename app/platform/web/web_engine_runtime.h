#pragma once

#include <QString>

// What Qt WebEngine needs of the process before its first page, done when the first web view
// is made rather than before the application object: a global OpenGL context for its
// compositor to share (which Qt makes at start only when asked before the application
// exists, loading the GL driver in every run), the return scheme registered as a web
// scheme, so that navigations to it reach the page's decision, and, for a root user, the
// engine's sandbox switched off, as Chromium would otherwise end the process.
namespace WebEngineRuntime {

// Idempotent; the first call decides. Call before the first web engine object.
void prepare(const QString &returnScheme);

} // namespace WebEngineRuntime
