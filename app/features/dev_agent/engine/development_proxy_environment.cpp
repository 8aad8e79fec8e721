/*
 * Works out which proxy variables the coding agent's tools are given. The resolver asks the
 * desktop portal, turns the answer into settings text and hands it, with the application's
 * environment, to the pure function, whose result is then spelled in both letter cases. What the
 * environment sets wins: the settings only fill in an HTTP or HTTPS proxy that is absent, and
 * all_proxy or a complete pair ends the work before the settings are parsed.
 */
#include "features/dev_agent/engine/development_proxy_environment.h"

#include "core/js_reg_exp.h"
#include "features/dev_agent/engine/development_system_proxy.h"

#include <QHash>
#include <QProcessEnvironment>
#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool isProxyVariable(const QString &name)
{
    static const QStringList kNames{
        u"http_proxy"_s, u"https_proxy"_s, u"all_proxy"_s, u"no_proxy"_s};
    return kNames.contains(name.toLower());
}

// A blank value counts as not set, so an empty HTTP_PROXY still lets the system's proxy in.
// lowerName has to be in lower case already, since only the entry's own name is folded.
bool configured(const DevelopmentProxyVariables &result, const QString &lowerName)
{
    for (const auto &[name, value] : result) {
        if (name.toLower() == lowerName && !value.trimmed().isEmpty())
            return true;
    }
    return false;
}

// Matches the exact spelling, so http_proxy and HTTP_PROXY are two entries. An existing entry is
// replaced where it stands, which keeps the order and avoids duplicates.
void set(DevelopmentProxyVariables &result, const QString &name, const QString &value)
{
    for (auto &entry : result) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    result.append({name, value});
}

// Flattens the text into one map and ignores nesting: "HTTPPort : 3128" gives the key HTTPPort
// with 3128, and a repeated key keeps its last value. Array entries land here under their bare
// index, so exclusions() reads the list from the raw text instead.
QHash<QString, QString> parseSettings(const QString &text)
{
    static const JsRegExp kSetting(u"^\\s*(\\w+)\\s*:[ \\t]*([^\\r\\n]+)");
    QHash<QString, QString> settings;
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = kSetting.match(line);
        if (match.hasMatch())
            settings.insert(match.captured(1), match.captured(2).trimmed());
    }
    return settings;
}

std::optional<QString>
systemProxy(const QHash<QString, QString> &settings, const QString &prefix, const QString &scheme)
{
    if (settings.value(prefix + u"Enable"_s) != u"1"_s)
        return std::nullopt;
    const QString host = settings.value(prefix + u"Proxy"_s);
    bool isNumber = false;
    const int port = settings.value(prefix + u"Port"_s).toInt(&isNumber, 10);
    if (host.isEmpty() || !isNumber || port < 1 || port > 65535)
        return std::nullopt;
    const QString lowerHost = host.toLower();
    QString url =
        scheme + u"://"_s + (lowerHost.contains(u':') ? u'[' + lowerHost + u']' : lowerHost);
    if (!(scheme == u"http"_s && port == 80))
        url += u':' + QString::number(port);
    return url;
}

QStringList exclusions(const QHash<QString, QString> &settings, const QString &text)
{
    QStringList list;
    if (settings.value(u"ExcludeSimpleHostnames"_s) == u"1"_s)
        list << u"localhost"_s << u"127.0.0.1"_s << u"::1"_s;
    static const JsRegExp kExceptions(u"ExceptionsList\\s*:\\s*<array>\\s*\\{([^}]*)\\}");
    static const JsRegExp kEntry(u"^\\s*\\d+\\s*:[ \\t]*(\\S+)");
    const QRegularExpressionMatch block = kExceptions.match(text);
    if (block.hasMatch()) {
        const QStringList lines = block.captured(1).split(u'\n');
        for (const QString &line : lines) {
            const QRegularExpressionMatch entry = kEntry.match(line);
            if (!entry.hasMatch())
                continue;
            QString value = entry.captured(1);
            // "*.local" becomes ".local", the suffix form used in no_proxy.
            if (value.startsWith(u"*."_s))
                value = value.mid(1);
            list << value;
        }
    }
    list.removeDuplicates();
    return list;
}

// Every proxy variable the environment configures, also under the other letter case: on
// Linux the environment is where the system proxy is set, and tools read either spelling.
DevelopmentProxyVariables inBothCases(DevelopmentProxyVariables result)
{
    for (const QString &name : {u"http_proxy"_s, u"https_proxy"_s, u"all_proxy"_s, u"no_proxy"_s}) {
        for (const auto &[spelled, value] : std::as_const(result)) {
            if (spelled.toLower() != name || value.trimmed().isEmpty())
                continue;
            // value refers into result, which set() may overwrite or reallocate, so it is copied
            // first and the loop is left right after the change.
            const QString shared = value;
            set(result, name, shared);
            set(result, name.toUpper(), shared);
            break;
        }
    }
    return result;
}

} // namespace

DevelopmentProxyVariables developmentProxyEnvironment(const DevelopmentProxyVariables &environment,
                                                      const QString &systemSettings)
{
    DevelopmentProxyVariables result;
    for (const auto &entry : environment) {
        if (isProxyVariable(entry.first))
            result.append(entry);
    }
    if (configured(result, u"all_proxy"_s))
        return result;
    if (configured(result, u"http_proxy"_s) && configured(result, u"https_proxy"_s))
        return result;
    const QHash<QString, QString> settings = parseSettings(systemSettings);
    const std::optional<QString> socks = systemProxy(settings, u"SOCKS"_s, u"socks5h"_s);
    bool added = false;
    for (const QString &kind : {u"HTTP"_s, u"HTTPS"_s}) {
        const QString variable = kind.toLower() + u"_proxy"_s;
        if (configured(result, variable))
            continue;
        // The scheme says how the proxy itself is reached, not which traffic it carries, so both
        // kinds use http.
        std::optional<QString> value = systemProxy(settings, kind, u"http"_s);
        if (!value)
            value = socks;
        if (!value)
            continue;
        set(result, variable, *value);
        set(result, variable.toUpper(), *value);
        added = true;
    }
    if (!added)
        return result;
    // Unlike the proxies, a no_proxy entry counts here even when its value is blank: its presence
    // alone keeps the system's exclusions out.
    for (const auto &entry : std::as_const(result)) {
        if (entry.first.toLower() == u"no_proxy"_s)
            return result;
    }
    const QStringList excluded = exclusions(settings, systemSettings);
    if (!excluded.isEmpty()) {
        set(result, u"no_proxy"_s, excluded.join(u','));
        set(result, u"NO_PROXY"_s, excluded.join(u','));
    }
    return result;
}

QCoro::Task<DevelopmentProxyVariables> resolveDevelopmentProxyEnvironment(QUrl target)
{
    QCoro::Task<std::optional<QStringList>> looking =
        DevelopmentSystemProxy::lookUp(QDBusConnection::sessionBus(), target);
    const std::optional<QStringList> answer = co_await std::move(looking);
    // Without an answer the settings are empty, and only the environment's own variables remain.
    const QString settings =
        answer ? DevelopmentSystemProxy::settingsFromPortal(*answer) : QString();
    DevelopmentProxyVariables environment;
    const QProcessEnvironment application = QProcessEnvironment::systemEnvironment();
    const QStringList keys = application.keys();
    for (const QString &key : keys)
        environment.append({key, application.value(key)});
    co_return inBothCases(developmentProxyEnvironment(environment, settings));
}
