#include "features/auth/captcha/web_engine_process.h"

#include "core/app_config.h"

#include <QCoreApplication>
#include <QWebEngineUrlScheme>

#include <exception>

void prepareProcessBeforeApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QString scheme;
    try {
        scheme = AppConfig::fromEnvironment().stripeReturnScheme;
    } catch (const std::exception &) {
        // The library's start reports a broken configuration; nothing to register here.
        return;
    }
    if (scheme.isEmpty() ||
        QWebEngineUrlScheme::schemeByName(scheme.toLatin1()).name() == scheme.toLatin1())
        return;
    // With the path syntax the callback reaches the page's decision as the page wrote it.
    QWebEngineUrlScheme returnScheme(scheme.toLatin1());
    returnScheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(returnScheme);
}
