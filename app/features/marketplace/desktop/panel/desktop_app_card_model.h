#pragma once

#include "features/marketplace/desktop/panel/desktop_apps_panel_state.h"

#include <QString>

#include <optional>

// What the card of one desktop entry shows in the panel's present state, worked out apart
// from the widget so that every state can be checked without drawing.
struct DesktopAppCardModel
{
    enum class Pill { none, working, downloading, installed, ready };
    enum class Hint { none, diskImage, installer };
    enum class Icon { busy, open, ready, download };
    enum class Label {
        open,
        working,
        downloading,
        reopenInstaller,
        continueInstallation,
        chooseDownload,
        noCompatibleInstallers
    };

    QString appId;
    QString name;
    // The summary, else the category label.
    QString subtitle;
    // The category, or none for the default label.
    std::optional<QString> category;
    std::optional<QString> logoUrl;
    std::optional<QString> previewUrl;
    Pill pill = Pill::none;
    Hint hint = Hint::none;
    std::optional<DesktopAppFailure> failure;
    // Open, install the saved installer, or download; else the primary button chooses.
    bool hasMainAction = false;
    Icon primaryIcon = Icon::download;
    Label primaryLabel = Label::chooseDownload;
    bool primaryEnabled = false;
    // The choose-download icon button beside a main action.
    bool hasSecondary = false;
    bool secondaryEnabled = false;

    static DesktopAppCardModel of(const DesktopAppsEntry &entry,
                                  const DesktopAppsPanelState &state);

    bool operator==(const DesktopAppCardModel &) const = default;
};
