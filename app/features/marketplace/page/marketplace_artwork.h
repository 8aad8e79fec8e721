#pragma once

#include "features/marketplace/catalog/marketplace_app.h"
#include "features/marketplace/page/marketplace_card_presentation.h"

#include "core/http/http_headers.h"

#include <QUrl>
#include <QWidget>

class ImageFileCache;
class MarketplaceLineupCover;

// The middle of a catalogue card: the cover (the server's image, else the generated artwork
// in the preset colour with the preset icon, and the promotion rating), then the status chip
// and, for a private app with a setup fee, the fee badge.
class MarketplaceArtwork : public QWidget
{
    Q_OBJECT

public:
    MarketplaceArtwork(const MarketplaceApp &app,
                       MarketplaceCardPresentation::StatusPresentation status,
                       const QUrl &apiBase,
                       const HttpHeaders &assetHeaders,
                       ImageFileCache *cache,
                       QWidget *parent = nullptr);

    MarketplaceLineupCover *cover() const { return m_cover; }

private:
    MarketplaceLineupCover *m_cover = nullptr;
};
