/*
 * Shows one image of a message as a button with rounded corners, from a data URI or over HTTP.
 * setUri picks the source: data bytes are decoded at once into m_image, while a web address gets a
 * CachedNetworkImage child that paints itself. Until either has a picture, paintEvent draws a
 * placeholder glyph and sizeHint gives the placeholder's size. Both ways end in reportLoaded, so
 * the owner can lay out again.
 */
#include "features/chat/view/chat_message_image.h"

#include "features/chat/data_image_bytes.h"
#include "features/chat/view/chat_glyphs.h"

#include "core/theme/theme_scope.h"
#include "platform/cached_network_image.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRadius = 8;
constexpr int kIconSize = 22;
constexpr qreal kIconOpacity = 0.36;

} // namespace

ChatMessageImage::ChatMessageImage(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Fixed in both directions, so layouts take sizeHint as it is; that is why setUri and a
    // finished load call updateGeometry.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChatMessageImage::setUri(const QString &uri)
{
    if (uri == m_uri)
        return;
    m_uri = uri;
    m_reported = false;
    m_networkLoaded = false;
    m_image = {};
    delete m_network;
    if (const std::optional<QByteArray> bytes = dataImageBytes(uri)) {
        m_image = QImage::fromData(*bytes);
        // Bytes that cannot be decoded leave a null image: the placeholder stays and no load is
        // reported.
        if (!m_image.isNull())
            reportLoaded();
    } else {
        const QString scheme = QUrl(uri).scheme().toLower();
        // Any other scheme, or none, loads nothing and keeps the placeholder.
        if (scheme == u"http"_s || scheme == u"https"_s) {
            m_network = new CachedNetworkImage(this);
            m_network->setFit(CachedNetworkImage::Fit::cover);
            m_network->setExcludeFromSemantics(true);
            // Lets clicks through to this button, which the child covers.
            m_network->setAttribute(Qt::WA_TransparentForMouseEvents);
            connect(m_network,
                    &CachedNetworkImage::stateChanged,
                    this,
                    [this](CachedNetworkImage::State state) {
                        if (state != CachedNetworkImage::State::loaded)
                            return;
                        m_networkLoaded = true;
                        updateGeometry();
                        reportLoaded();
                    });
            m_network->setUrl(uri);
        }
    }
    updateGeometry();
    update();
}

QSize ChatMessageImage::sizeHint() const
{
    QSize natural;
    if (!m_image.isNull())
        natural = m_image.size();
    else if (m_network && m_networkLoaded)
        natural = m_network->image().size();
    if (natural.isEmpty())
        return {kWidth, kPlaceholderHeight};
    // Keeps the proportions at the fixed width: an image twice as wide as tall gets half of
    // kWidth. Taller ones stop at kMaxHeight, and a very flat one that rounds to 0 gets 1.
    const int height = qMin(kMaxHeight, natural.height() * kWidth / qMax(1, natural.width()));
    return {kWidth, qMax(1, height)};
}

// Reports once per URI. The call is queued because setUri can get here directly, and the owner
// should not lay out again in the middle of its own refresh.
void ChatMessageImage::reportLoaded()
{
    if (m_reported)
        return;
    m_reported = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_onLoaded)
                m_onLoaded();
        },
        Qt::QueuedConnection);
}

void ChatMessageImage::paintEvent(QPaintEvent *)
{
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the 1 px border falls on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(clip, scheme.surfaceContainerLow);
    if (m_network) {
        m_network->setGeometry(rect());
        m_network->setVisible(m_networkLoaded);
    }
    if (!m_image.isNull()) {
        painter.save();
        painter.setClipPath(clip);
        // Fills the box and lets the clip cut the excess: 200x100 in a 100x100 box is drawn from
        // -50 to 150.
        const QSizeF size =
            QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(box.center().x() - size.width() / 2,
                            box.center().y() - size.height() / 2,
                            size.width(),
                            size.height());
        painter.drawImage(target, m_image);
        painter.restore();
    } else if (!m_networkLoaded) {
        QColor icon = scheme.onSurface;
        icon.setAlphaF(kIconOpacity);
        const QRectF glyph(box.center().x() - kIconSize / 2.0,
                           box.center().y() - kIconSize / 2.0,
                           kIconSize,
                           kIconSize);
        ChatGlyphs::paint(painter, ChatGlyphs::Glyph::image, glyph, icon);
    }
    painter.setPen(QPen(hasFocus() ? scheme.primary : scheme.outlineVariant, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, kRadius, kRadius);
}
