#pragma once

#include "core/binary_messenger.h"
#include "core/encodable_value.h"
#include "core/method_channel.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// The host's "vantle/desktop_apps" for library tests, on a pair of linked messengers: give
// appMessenger() to the code under test. Answers like the real host (a device map, true for
// installed bundle ids, the install answer), records every call, and can be told to answer
// "not implemented", to answer something else, or to hold its answers until released.
class FakeDesktopAppsHost
{
public:
    struct Call
    {
        QString method;
        EncodableValue arguments;
    };

    FakeDesktopAppsHost();

    BinaryMessenger &appMessenger() { return m_app; }

    // What "device" answers.
    EncodableValue device =
        EncodableMap{{"platform", u"macos"}, {"arch", u"arm64"}, {"version", u"14.5.0"}};
    // Bundle ids that "detect" finds and "open" launches.
    QSet<QString> installedIds;
    bool openSucceeds = true;
    EncodableValue installAnswer = true;
    // Methods answered "not implemented".
    QSet<QString> notImplemented;
    // Answers given instead of the ones above, by method.
    QHash<QString, EncodableValue> answers;
    // Runs when "install" arrives, with its path, before it is answered.
    std::function<void(const QString &path)> onInstall;

    const QList<Call> &calls() const { return m_calls; }
    QStringList methods() const;
    void clearCalls() { m_calls.clear(); }

    // While holding, calls are recorded but answered only by release().
    void setHolding(bool holding) { m_holding = holding; }
    qsizetype heldCount() const { return m_held.size(); }
    void release();

private:
    void handle(const MethodCall &call, const MethodResult &result);
    void answer(const MethodCall &call, const MethodResult &result);

    BinaryMessenger m_host;
    BinaryMessenger m_app;
    MethodChannel m_channel;
    QList<Call> m_calls;
    bool m_holding = false;
    QList<std::pair<MethodCall, MethodResult>> m_held;
};
