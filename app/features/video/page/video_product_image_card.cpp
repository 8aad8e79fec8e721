/*
 * Shows the product picture and the buttons that ask for another one; the choosing itself is left
 * to the receivers of the two signals. Every update runs through refresh(), which reads the page
 * state, picks one of three stacked views and sets the buttons. A theme or language change enters
 * through refreshTexts(), which ends in refresh(). The preview's height depends on both the card's
 * width and the state, so placePreview() runs after a resize as well as after a refresh.
 */
#include "features/video/page/video_product_image_card.h"

#include "features/video/page/video_card_header.h"
#include "features/video/page/video_creation_page_state.h"
#include "features/video/page/video_glyphs.h"
#include "features/video/video_texts.h"

#include "core/theme/theme_scope.h"
#include "platform/cached_network_image.h"
#include "platform/controls/circular_progress_indicator.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBigIcon = 40;
constexpr qreal kBoxRadius = 12;

// Centres the icon by stepping back half its size from the box's centre. In a 100 by 180 box at
// the origin QRect::center() is (49, 89), so the icon starts at (29, 69).
void paintFallbackIcon(QPainter &painter, const QRect &box, char32_t glyph, const QColor &colour)
{
    const QIcon icon = VideoGlyphs::icon(glyph, kBigIcon, colour);
    icon.paint(&painter,
               QRect(box.center() - QPoint(kBigIcon / 2, kBigIcon / 2), QSize(kBigIcon, kBigIcon)));
}

} // namespace

// The picked bytes, decoded once, contained and centred; an icon when they do not decode.
class VideoProductImageCard::BytesView : public QWidget
{
public:
    using QWidget::QWidget;

    void setBytes(const QByteArray &bytes)
    {
        // The sharing test is a cheap pointer comparison that settles the usual case of a refresh
        // with the same pick; only separate buffers are compared byte by byte. Either match skips
        // the decoding.
        if (bytes.isSharedWith(m_bytes) || bytes == m_bytes)
            return;
        // Keeping this implicitly shared copy is what lets the next call find the same buffer.
        m_bytes = bytes;
        m_image = QImage::fromData(bytes);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // True before any bytes arrive as well as after bytes that do not decode.
        if (m_image.isNull()) {
            paintFallbackIcon(
                painter, rect(), VideoGlyphs::kImage, ThemeScope::of(this).scheme.onSurfaceVariant);
            return;
        }
        // A 1000 by 500 picture in a 320 by 180 view is fitted to 320 by 160, which leaves 10 px
        // above and below. Smaller pictures are scaled up in the same way.
        const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                           fitted);
        painter.drawImage(target, m_image);
    }

private:
    QByteArray m_bytes;
    QImage m_image;
};

namespace {

// The empty box before an image is chosen.
class PlaceholderBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(scheme.outlineVariant, 1));
        painter.setBrush(scheme.surfaceContainerLow);
        // The half-pixel inset keeps the 1 px outline inside the widget; on the bare rectangle
        // half of the stroke would be clipped.
        painter.drawRoundedRect(
            QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBoxRadius, kBoxRadius);
        paintFallbackIcon(painter, rect(), VideoGlyphs::kImage, scheme.onSurfaceVariant);
    }
};

} // namespace

VideoProductImageCard::VideoProductImageCard(VideoCreationPageState &state, QWidget *parent)
    : OutlinedCard(u"video-creation-image-card"_s, 16, 12, parent), m_state(state)
{
    m_header = new VideoCardHeader(VideoGlyphs::kImage, this);
    column()->addWidget(m_header);

    m_preview = new QStackedWidget(this);
    m_placeholder = new PlaceholderBox(m_preview);
    m_preview->addWidget(m_placeholder);
    m_network = new CachedNetworkImage(m_preview);
    m_network->setObjectName(u"video-creation-image-preview"_s);
    m_network->setFit(CachedNetworkImage::Fit::contain);
    m_network->setErrorBuilder([](QWidget *parent, const QString &) -> QWidget * {
        auto *box = new QLabel(parent);
        box->setAlignment(Qt::AlignCenter);
        box->setPixmap(VideoGlyphs::icon(VideoGlyphs::kAlert,
                                         kBigIcon,
                                         ThemeScope::of(parent).scheme.onSurfaceVariant)
                           .pixmap(kBigIcon, kBigIcon));
        return box;
    });
    m_preview->addWidget(m_network);
    m_bytes = new BytesView(m_preview);
    m_bytes->setObjectName(u"video-creation-image-bytes"_s);
    m_preview->addWidget(m_bytes);
    column()->addWidget(m_preview);

    m_choose = new QPushButton(this);
    m_choose->setObjectName(u"video-creation-choose-image"_s);
    m_choose->setProperty("variant", u"outlined"_s);
    // A child of the button but in no layout, so refresh() and resizeEvent() have to position it
    // by hand.
    m_uploading = new CircularProgressIndicator(m_choose);
    m_uploading->setStrokeWidth(2);
    m_uploading->setFixedSize(16, 16);
    m_uploading->hide();
    connect(m_choose, &QPushButton::clicked, this, [this] { Q_EMIT chooseRequested(); });
    column()->addWidget(m_choose);

    m_gallery = new QPushButton(this);
    m_gallery->setObjectName(u"video-creation-choose-gallery-image"_s);
    m_gallery->setProperty("variant", u"text"_s);
    connect(m_gallery, &QPushButton::clicked, this, [this] { Q_EMIT galleryRequested(); });
    column()->addWidget(m_gallery);
    // Must come last, as it reaches into the header, the preview and both buttons.
    refreshTexts();
}

void VideoProductImageCard::refreshTexts()
{
    const VideoTexts texts = VideoTexts::of(this);
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    m_header->setTitle(texts.productImageTitle());
    m_gallery->setText(texts.chooseFromGalleryLabel());
    m_gallery->setIcon(VideoGlyphs::icon(VideoGlyphs::kGallery, 16, scheme.primary));
    refresh();
}

void VideoProductImageCard::refresh()
{
    const VideoTexts texts = VideoTexts::of(this);
    const std::optional<VideoStudio::PickedProductImage> &picked = m_state.pickedImage();
    // The order matters. Without a pick the placeholder shows even if the state has a preview URL;
    // with one, a non-empty URL comes before the picked bytes, which cover the time until a URL
    // exists.
    if (!picked) {
        m_preview->setCurrentWidget(m_placeholder);
    } else if (const std::optional<QString> &url = m_state.previewUrl(); url && !url->isEmpty()) {
        // Theme and language changes refresh the card too, so an unchanged URL is not set again.
        if (m_network->url() != *url)
            m_network->setUrl(*url);
        m_preview->setCurrentWidget(m_network);
    } else {
        m_bytes->setBytes(picked->bytes);
        m_preview->setCurrentWidget(m_bytes);
    }
    const QString label = picked ? texts.changeImageLabel() : texts.chooseProductImageLabel();
    m_choose->setText(label);
    m_choose->setAccessibleName(label);
    const bool uploading = m_state.uploadingImage();
    // The icon gives way while uploading, because the progress ring takes its place at the
    // button's left edge.
    m_choose->setIcon(
        uploading
            ? QIcon()
            : VideoGlyphs::icon(VideoGlyphs::kUpload, 16, ThemeScope::of(this).scheme.primary));
    m_uploading->setVisible(uploading);
    // Centres the 16 px ring vertically: in a button 40 px high it sits at y = 12.
    m_uploading->move(12, (m_choose->height() - m_uploading->height()) / 2);
    const bool enabled = m_state.imageChoiceEnabled();
    m_choose->setEnabled(enabled);
    m_gallery->setVisible(!m_state.galleryImages().isEmpty());
    m_gallery->setEnabled(enabled);
    // Picking or dropping an image switches between the fixed and the 16:9 height without any
    // resize event.
    placePreview();
}

void VideoProductImageCard::resizeEvent(QResizeEvent *event)
{
    OutlinedCard::resizeEvent(event);
    placePreview();
    m_uploading->move(12, (m_choose->height() - m_uploading->height()) / 2);
}

// Without a pick the height is fixed. Otherwise it follows the width in whole pixels: contents 352
// wide leave 320 and give 180, while 332 leave 300 and give 168. The lower bound of 1 stops a very
// narrow card from asking for a negative height.
void VideoProductImageCard::placePreview()
{
    const int width = contentsRect().width() - 32;
    const int height = m_state.pickedImage() ? std::max(1, width) * 9 / 16 : kPlaceholderHeight;
    // This runs inside resizeEvent(), where setting an unchanged height would only invite another
    // layout pass.
    if (m_preview->height() != height)
        m_preview->setFixedHeight(height);
}
