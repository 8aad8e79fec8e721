/*
 * Plays the host end of a linked messenger pair: a call sent from the app end reaches handle(),
 * which records it and then either parks it with its result or passes it to answer(). A reply is
 * chosen in a fixed order: a refusal listed in notImplemented, then a scripted entry in answers,
 * then the built-in reply for the method.
 */
#include "fake_desktop_apps_host.h"

using namespace Qt::StringLiterals;

namespace {

QString textArgument(const EncodableValue &arguments, const char *key)
{
    const EncodableMap *map = arguments.as<EncodableMap>();
    const EncodableValue *value = map ? map->find(EncodableValue(key)) : nullptr;
    const QString *text = value ? value->as<QString>() : nullptr;
    return text ? *text : QString();
}

} // namespace

FakeDesktopAppsHost::FakeDesktopAppsHost() : m_channel(m_host, u"vantle/desktop_apps"_s)
{
    BinaryMessenger::link(m_host, m_app);
    m_channel.setMethodCallHandler(
        [this](const MethodCall &call, const MethodResult &result) { handle(call, result); });
}

QStringList FakeDesktopAppsHost::methods() const
{
    QStringList methods;
    for (const Call &call : m_calls)
        methods.append(call.method);
    return methods;
}

void FakeDesktopAppsHost::release()
{
    // Emptied before the first answer goes out, so a call held while these are being answered
    // lands in the fresh m_held and waits for the next release().
    const QList<std::pair<MethodCall, MethodResult>> held = std::exchange(m_held, {});
    for (const auto &[call, result] : held)
        answer(call, result);
}

void FakeDesktopAppsHost::handle(const MethodCall &call, const MethodResult &result)
{
    m_calls.append({call.method, call.arguments});
    if (m_holding)
        m_held.append({call, result});
    else
        answer(call, result);
}

void FakeDesktopAppsHost::answer(const MethodCall &call, const MethodResult &result)
{
    if (notImplemented.contains(call.method)) {
        result.notImplemented();
        return;
    }
    // Placed before the lookup in answers so that the hook also runs when the reply to "install"
    // is scripted.
    if (call.method == u"install" && onInstall)
        onInstall(textArgument(call.arguments, "path"));
    if (const auto found = answers.constFind(call.method); found != answers.cend()) {
        result.success(*found);
        return;
    }
    const bool installed = installedIds.contains(textArgument(call.arguments, "bundle_id"));
    if (call.method == u"device")
        result.success(device);
    else if (call.method == u"detect")
        result.success(installed);
    else if (call.method == u"open")
        result.success(installed && openSucceeds);
    else if (call.method == u"install")
        result.success(installAnswer);
    else
        result.notImplemented();
}
