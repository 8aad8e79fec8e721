#pragma once

#include "features/marketplace/desktop/desktop_catalog_app.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

// What the desktop apps panel hands the marketplace page on every change: its four views
// (the page places them; the panel keeps owning them), one card entry per listed app, its
// flags and its refresh.
struct DesktopAppsPanelRecord
{
    struct Entry
    {
        DesktopCatalogApp app;
        // The app's card, numbered by its position in the whole catalogue: the same widget
        // for the same app on every call.
        std::function<QWidget *(qint64 position)> buildCard;
        bool installed = false;
    };

    // Only while the download manager is switched on.
    QPointer<QWidget> downloadManager;
    // Only while a download runs.
    QPointer<QWidget> downloadProgress;
    QList<Entry> entries;
    bool installedOnly = false;
    bool loadError = false;
    // The catalogue serves nothing for this device: a notice, never a retry.
    bool platformNotOffered = false;
    bool loading = false;
    QPointer<QWidget> loadingPlaceholder;
    // Retry of the error line; pull to refresh awaits it with the page's own load.
    std::function<QCoro::Task<>()> refresh;
    QPointer<QWidget> toolbarActions;
};
