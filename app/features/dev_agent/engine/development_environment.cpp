#include "features/dev_agent/engine/development_environment.h"

#include "features/dev_agent/engine/development_search_path.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

void copyMatching(const QProcessEnvironment &from,
                  QProcessEnvironment &to,
                  const QStringList &names,
                  const QStringList &prefixes)
{
    const QStringList keys = from.keys();
    for (const QString &key : keys) {
        const bool named = names.contains(key);
        const bool prefixed = std::any_of(prefixes.cbegin(),
                                          prefixes.cend(),
                                          [&key](const QString &p) { return key.startsWith(p); });
        if (named || prefixed)
            to.insert(key, from.value(key));
    }
}

} // namespace

QProcessEnvironment DevelopmentEnvironment::base(const QProcessEnvironment &application)
{
    QProcessEnvironment environment;
    copyMatching(
        application,
        environment,
        {u"HOME"_s, u"USER"_s, u"LOGNAME"_s, u"SHELL"_s, u"LANG"_s, u"LC_ALL"_s, u"TMPDIR"_s},
        {u"LC_"_s});
    environment.insert(u"PATH"_s, developmentSearchPath());
    return environment;
}

QProcessEnvironment DevelopmentEnvironment::tool(const QProcessEnvironment &application)
{
    QProcessEnvironment environment = base(application);
    copyMatching(application,
                 environment,
                 {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"DBUS_SESSION_BUS_ADDRESS"_s},
                 {u"XDG_"_s});
    return environment;
}

QProcessEnvironment DevelopmentEnvironment::npm(const QProcessEnvironment &application)
{
    QProcessEnvironment environment = tool(application);
    copyMatching(application, environment, {u"NODE_EXTRA_CA_CERTS"_s}, {u"npm_config_"_s});
    return environment;
}
