/*
 * Builds Codex's command-line overrides from one table of keys and JSON values, in table order.
 */
#include "features/dev_agent/runtime/development_codex_config.h"

#include "core/json.h"

using namespace Qt::StringLiterals;

QStringList developmentCodexConfigArguments(const QString &model,
                                            const QString &catalogPath,
                                            const QString &origin,
                                            const QString &node,
                                            const QString &credential)
{
    // The API path is appended to origin as it stands, so an origin ending in a slash would
    // produce a double one.
    const QList<QPair<QString, Json>> settings = {
        {u"model_provider"_s, Json("kestrin")},
        {u"model"_s, Json(model)},
        {u"model_catalog_json"_s, Json(catalogPath)},
        {u"model_providers.kestrin.name"_s, Json("KESTRIN Gateway")},
        {u"model_providers.kestrin.base_url"_s, Json(origin + u"/api/v1"_s)},
        {u"model_providers.kestrin.wire_api"_s, Json("responses")},
        {u"model_providers.kestrin.auth.command"_s, Json(node)},
        {u"model_providers.kestrin.auth.args"_s, Json::array({credential})},
        {u"model_providers.kestrin.auth.timeout_ms"_s, Json(5000)},
    };
    QStringList arguments;
    // dump quotes and escapes text but leaves numbers bare: model x becomes model="x", while the
    // time-out ends in =5000. Each pair is a separate argument, so spaces in a path need no shell
    // quoting.
    for (const QPair<QString, Json> &setting : settings)
        arguments << u"-c"_s
                  << setting.first + u'=' + QString::fromStdString(setting.second.dump());
    return arguments;
}
