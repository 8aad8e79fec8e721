#include "platform/web/web_engine_runtime.h"

#include "core/debug_printer.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QWebEngineUrlScheme>

#include <unistd.h>

// Exported by Qt GUI without a public declaration: the application object sets it at start
// under Qt::AA_ShareOpenGLContexts, and the web engine refuses to start without it.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

using namespace Qt::StringLiterals;

namespace WebEngineRuntime {

void prepare(const QString &returnScheme)
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;

    // Chromium ends the whole process when it would start its sandbox as root. Root here is a
    // container or a CI machine, which is the boundary; the engine reads this when it starts.
    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        debugPrint(u"[web] running as root: the web engine starts without its sandbox"_s);
    }

    if (!QOpenGLContext::globalShareContext()) {
        // Lives as long as the application, as the one Qt would have made.
        auto *context = new QOpenGLContext(QCoreApplication::instance());
        context->create();
        qt_gl_set_global_share_context(context);
    }
    // Only read from here on; setting it after the application object merely warns.
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    const QByteArray scheme = returnScheme.toLatin1();
    if (scheme.isEmpty() || QWebEngineUrlScheme::schemeByName(scheme).name() == scheme)
        return;
    // With the path syntax the callback reaches the page's decision as the page wrote it.
    QWebEngineUrlScheme registered(scheme);
    registered.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(registered);
}

} // namespace WebEngineRuntime
