/*
 * Derives what a card shows in a single pass and keeps nothing between calls. It first reduces the
 * entry and the panel state to a few flags, such as installed, downloaded, busy and idle, then
 * chooses the pill, hint, labels and enabled states from those same flags, so that the parts of
 * one card agree.
 */
#include "features/marketplace/desktop/panel/desktop_app_card_model.h"

#include "features/marketplace/desktop/panel/desktop_installer_facts.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Artwork of a desktop entry loads only from https.
std::optional<QString> httpsAddress(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // QUrl lower-cases the scheme when parsing, so an address written with HTTPS passes as well.
    // One without a host is dropped.
    const QUrl url(*text);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

DesktopAppCardModel DesktopAppCardModel::of(const DesktopAppsEntry &entry,
                                            const DesktopAppsPanelState &state)
{
    DesktopAppCardModel model;
    const DesktopCatalogApp &app = entry.app;
    model.appId = app.id();
    model.name = app.name();
    const std::optional<QString> category = app.category();
    if (category && !category->trimmed().isEmpty())
        model.category = category;
    const QString summary = app.summary().trimmed();
    model.subtitle = summary;
    model.logoUrl = httpsAddress(app.iconUrl());
    model.previewUrl = httpsAddress(app.previewImageUrl());

    // An available installer wins over the installed one, so downloaded refers to the available
    // one when both exist.
    const std::optional<DesktopInstaller> installer =
        entry.available ? entry.available : entry.installed;
    const bool downloaded = installer && state.cached(*installer).has_value();
    const bool installed = entry.installed.has_value();
    // busy means this app, idle means no app at all. While another app is being worked on both are
    // false: this card shows no busy icon, yet its buttons are disabled.
    const bool busy = state.busyId() == model.appId;
    const bool idle = !state.busyId().has_value();
    const bool progressShown = state.progressLabel().has_value();
    const bool canChoose = entry.available.has_value() || !entry.releases.isEmpty();
    model.failure = state.failure(model.appId);

    // The order sets the priority: an installed app whose newer installer is already saved shows
    // installed, not ready.
    if (busy)
        model.pill = progressShown ? Pill::downloading : Pill::working;
    else if (installed)
        model.pill = Pill::installed;
    else if (downloaded)
        model.pill = Pill::ready;

    if (installer && downloaded && !installed && !busy)
        model.hint = DesktopInstallerFacts::extension(*installer) == u"dmg" ? Hint::diskImage
                                                                            : Hint::installer;

    model.hasMainAction = installer && (installed || downloaded || busy);
    if (model.hasMainAction) {
        model.primaryIcon = busy ? Icon::busy : installed ? Icon::open : Icon::ready;
        // Installed is tested before busy, so an installed app being worked on keeps the open
        // label beside the busy icon.
        if (installed)
            model.primaryLabel = Label::open;
        else if (busy)
            model.primaryLabel = progressShown ? Label::downloading : Label::working;
        else if (state.isLaunched(model.appId))
            model.primaryLabel = Label::reopenInstaller;
        else
            model.primaryLabel = Label::continueInstallation;
        model.primaryEnabled = idle;
        model.hasSecondary = !entry.releases.isEmpty();
        model.secondaryEnabled = idle;
    } else {
        model.primaryIcon = Icon::download;
        // hasSecondary stays false in this branch, because the primary button itself opens the
        // choice.
        model.primaryLabel = canChoose ? Label::chooseDownload : Label::noCompatibleInstallers;
        model.primaryEnabled = idle && canChoose;
    }
    return model;
}
