#pragma once

#include "desktop_apps_fixture.h"
#include "marketplace_service_fixture.h"

#include "features/marketplace/desktop/panel/desktop_apps_panel_state.h"

#include "core/app_lifecycle.h"

#include <QCryptographicHash>

#include <memory>

// The bytes every scripted installer download delivers unless a test says otherwise.
inline const QByteArray &panelInstallerBytes()
{
    static const QByteArray bytes = QByteArray("desktop installer ").repeated(400);
    return bytes;
}

// An installer package for the panel's tests: the scripted bytes, platform and arch as given.
inline Json panelPackage(const QString &id,
                         const QString &platform = QStringLiteral("macos"),
                         const QString &arch = QStringLiteral("arm64"),
                         const QString &bundle = QStringLiteral("org.example.App"))
{
    Json package = installerFor(panelInstallerBytes());
    package["id"] = id;
    package["platform"] = platform;
    package["arch"] = arch;
    package["bundle_id"] = bundle;
    return package;
}

// A catalogue entry with its packages; extra keys are merged in.
inline Json panelApp(const QString &id, Json packages, Json extra = Json::object())
{
    Json app{{"id", id},
             {"name", (QStringLiteral("App ") + id)},
             {"summary", "A desktop app."},
             {"description", "A longer description of the desktop app."},
             {"publisher", "Demo Labs"},
             {"packages", std::move(packages)}};
    app.update(extra);
    return app;
}

// A release object for platform with one installable asset at the code host's address.
inline Json panelRelease(const QString &version, const QString &file)
{
    Json asset = installerFor(panelInstallerBytes(), file);
    asset["url"] = (QStringLiteral("https://github.com/example/app/releases/download/v") + version +
                    u'/' + file);
    asset["arch"] = "universal";
    asset.erase("id");
    return Json{
        {"version", version}, {"published_at", "2026-11-30T09:00:00Z"}, {"assets", {asset}}};
}

// The panel state over a marketplace service against a fake service and the desktop-apps
// service against the fake host and scripted downloads, with a lifecycle of its own.
struct DesktopPanelFixture
{
    static constexpr const char *kScope = "user-1.org-1";

    DesktopPanelFixture()
    {
        market.service.route(
            "GET",
            "/api/desktop-apps/*",
            FakeResponse::json(Json{{"url", "https://downloads.example.test/App.dmg"}}));
        setCatalogue(Json::array());
        state = std::make_unique<DesktopAppsPanelState>(
            *market.marketplace, *desktop.service, QString::fromLatin1(kScope), &lifecycle);
    }

    void setCatalogue(const Json &apps)
    {
        market.service.route("GET", "/api/desktop-apps", FakeResponse::json(apps));
    }

    qsizetype catalogueRequests() const
    {
        return market.service.requests("GET", "/api/desktop-apps").size();
    }

    // A scripted answer of the installer bytes in chunks of size.
    void scriptDownload(const QByteArray &bytes = panelInstallerBytes(), qsizetype size = 256)
    {
        ScriptedDownloadTransport::Reply reply;
        QList<QByteArray> chunks;
        for (qsizetype at = 0; at < bytes.size(); at += size)
            chunks.append(bytes.mid(at, size));
        reply.chunks = chunks;
        desktop.script->replies.append(reply);
    }

    const DesktopAppsEntry *entry(const QString &id) const
    {
        for (const DesktopAppsEntry &entry : state->entries()) {
            if (entry.app.id() == id)
                return &entry;
        }
        return nullptr;
    }

    MarketplaceServiceFixture market;
    DesktopAppsFixture desktop;
    AppLifecycle lifecycle;
    std::unique_ptr<DesktopAppsPanelState> state;
};
