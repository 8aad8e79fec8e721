#include "features/dev_agent/engine/development_proxy_environment.h"

#include "core/app_clock.h"
#include "core/async_wakeup.h"
#include "core/js_reg_exp.h"
#include "features/dev_agent/engine/development_environment.h"

#include <QHash>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kSettingsLimit = 2s;

bool isProxyVariable(const QString &name)
{
    static const QStringList kNames{
        u"http_proxy"_s, u"https_proxy"_s, u"all_proxy"_s, u"no_proxy"_s};
    return kNames.contains(name.toLower());
}

bool configured(const DevelopmentProxyVariables &result, const QString &lowerName)
{
    for (const auto &[name, value] : result) {
        if (name.toLower() == lowerName && !value.trimmed().isEmpty())
            return true;
    }
    return false;
}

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
            if (value.startsWith(u"*."_s))
                value = value.mid(1);
            list << value;
        }
    }
    list.removeDuplicates();
    return list;
}

QCoro::Task<QString> readSystemSettings(AppClock &clock)
{
    auto *reader = new QProcess;
    const auto wakeup = std::make_shared<AsyncWakeup>();
    QObject::connect(
        reader, &QProcess::finished, wakeup.get(), [raw = wakeup.get()] { raw->wake(); });
    QObject::connect(reader,
                     &QProcess::errorOccurred,
                     wakeup.get(),
                     [raw = wakeup.get()](QProcess::ProcessError) { raw->wake(); });
    bool timedOut = false;
    const AppClock::Timer deadline =
        clock.startTimer(kSettingsLimit, [raw = wakeup.get(), &timedOut] {
            timedOut = true;
            raw->wake();
        });
    reader->setProcessEnvironment(
        DevelopmentEnvironment::base(QProcessEnvironment::systemEnvironment()));
    reader->start(u"/usr/sbin/scutil"_s, {u"--proxy"_s});
    while (reader->state() != QProcess::NotRunning && !timedOut)
        co_await wakeup->wait();
    if (reader->state() != QProcess::NotRunning) {
        // Left to finish on its own; ~QProcess would wait for it.
        QObject::connect(reader, &QProcess::finished, reader, &QObject::deleteLater);
        co_return QString();
    }
    QString text;
    if (reader->error() != QProcess::FailedToStart &&
        reader->exitStatus() == QProcess::NormalExit && reader->exitCode() == 0)
        text = QString::fromUtf8(reader->readAllStandardOutput());
    reader->deleteLater();
    co_return text;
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

QCoro::Task<DevelopmentProxyVariables> resolveDevelopmentProxyEnvironment(AppClock &clock)
{
    QCoro::Task<QString> reading = readSystemSettings(clock);
    const QString settings = co_await std::move(reading);
    DevelopmentProxyVariables environment;
    const QProcessEnvironment application = QProcessEnvironment::systemEnvironment();
    const QStringList keys = application.keys();
    for (const QString &key : keys)
        environment.append({key, application.value(key)});
    co_return developmentProxyEnvironment(environment, settings);
}
