#pragma once

#include <QList>

#include <optional>

// What the catalogue screen holds for the state in force and the panel's record, worked out
// without widgets: which views in which order, and the cards of the shown page.
struct MarketplaceCatalogView
{
    static constexpr int kPageSize = 16;

    enum class StateView { none, progress, placeholder, errorState };
    enum class Body { none, grid, emptyFiltered, emptyCatalog, noneInstalled };

    // One card of the shown page: a catalogue app (its index in the state's apps) or a desktop
    // entry (its index in the record's entries), at its position among all cards.
    struct Card
    {
        std::optional<qsizetype> appIndex;
        std::optional<qsizetype> desktopIndex;
        qint64 position = 0;
        bool operator==(const Card &) const = default;
    };

    bool desktopTab = false;
    bool desktopShown = false;
    bool catalogueError = false;
    bool nothingToShow = false;
    bool loadingNow = false;
    bool desktopError = false;
    // In place of the desktop entries: the catalogue serves nothing for this device.
    bool desktopNotOffered = false;
    StateView stateView = StateView::none;
    bool showHero = false;
    bool inlineError = false;
    bool showDownloadManager = false;
    Body body = Body::none;
    qsizetype cardCount = 0;
    int pageCount = 0;
    int shownPage = 0;
    QList<Card> cards;
};
