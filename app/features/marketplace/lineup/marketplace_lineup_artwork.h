#pragma once

#include "core/images/cached_network_image_provider.h"
#include "core/images/image_file_cache.h"
#include "core/task_owner.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class ScopeFollower;

// The wide picture of a card: a gradient through the app's colour, the image scaled to cover
// it, or, without an image or when it fails, panels drawn from the colour.
class MarketplaceLineupArtwork : public QWidget
{
    Q_OBJECT

public:
    MarketplaceLineupArtwork(QColor color,
                             std::optional<CachedNetworkImageProvider> image,
                             QString generatedKey,
                             QWidget *parent = nullptr);
    ~MarketplaceLineupArtwork() override;

    // The generated artwork's key while it is shown; empty while the image is.
    QString shownGeneratedKey() const;
    bool showsImage() const { return !m_image.isNull(); }
    // Scale of the drawing around its centre (1.03 while the card is raised).
    void setZoom(qreal zoom);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> load(CachedNetworkImageProvider image);
    void paintGenerated(QPainter &painter, qreal width) const;

    QColor m_color;
    std::optional<CachedNetworkImageProvider> m_provider;
    QString m_generatedKey;
    QImage m_image;
    qreal m_zoom = 1.0;
    std::unique_ptr<ScopeFollower> m_scopes;
    TaskOwner m_tasks;
};
