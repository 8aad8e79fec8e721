#pragma once

#include "platform/scope_follower.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class CachedNetworkImage;
class QGraphicsOpacityEffect;

// Draws every image of the studio. Inline "data:" images are decoded once (through
// DataUrlImageCache) and painted from a scaled copy kept for the current size; every other
// address goes through CachedNetworkImage. With a distinct thumbnail the thumbnail shows
// under the full image, which fades in over it once it has a frame. Nothing to show, or a
// failed load, draws the neutral fallback.
class ImageSurface : public QWidget
{
    Q_OBJECT

public:
    enum class Fit { cover, contain };
    enum class Form { fallback, plain, progressive };
    // A plain form's picture: on its way, shown, or not to be had.
    enum class Load { pending, ready, failed };

    struct Source
    {
        std::optional<QString> url;
        // A smaller image shown until url has its first frame.
        std::optional<QString> placeholderUrl;
        // objectNames of the thumbnail's surface and of the loading badge.
        QString placeholderKey;
        QString loadingKey;
        Fit fit = Fit::cover;
    };

    static constexpr int kFadeMs = 200;
    static constexpr int kBadgeIndicator = 24;
    static constexpr int kBadgeMargin = 10;
    static constexpr int kFallbackGlyph = 32;

    explicit ImageSurface(QWidget *parent = nullptr);
    ImageSurface(const Source &source, QWidget *parent = nullptr);
    ~ImageSurface() override;

    // Chooses the form again; the same source keeps what is loaded.
    void setSource(const Source &source);
    const Source &source() const { return m_source; }
    Form form() const { return m_form; }
    Load load() const { return m_load; }
    // Whether the fallback box is what this surface draws now.
    bool drawsFallback() const;
    // The progressive form's full image, while it is there.
    ImageSurface *fullImage() const { return m_full; }
    ImageSurface *placeholder() const { return m_placeholder; }
    QWidget *loadingBadge() const { return m_badge; }
    qreal fullOpacity() const;

    QSize sizeHint() const override { return {120, 120}; }

Q_SIGNALS:
    void loadChanged(ImageSurface::Load load);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A plain surface inside the progressive form: no spinner of its own.
    struct Inner
    {};
    ImageSurface(const Source &source, Inner, QWidget *parent);

    void rebuild();
    void clearChildren();
    void buildPlain();
    void buildProgressive();
    void setLoad(Load load);
    void fullLoadChanged(Load load);
    void layoutChildren();
    void paintFallback(QPainter &painter);
    const QPixmap &scaledInline();

    Source m_source;
    Form m_form = Form::fallback;
    Load m_load = Load::failed;
    bool m_showsProgress = true;
    QImage m_inline;
    QPixmap m_scaled;
    QSize m_scaledFor;
    QPointer<CachedNetworkImage> m_network;
    QPointer<ImageSurface> m_placeholder;
    QPointer<ImageSurface> m_full;
    QPointer<QWidget> m_badge;
    QPointer<QGraphicsOpacityEffect> m_opacity;
    QVariantAnimation m_fade;
    ScopeFollower m_scopes{this, ScopeFollower::style([this] { update(); })};
};
