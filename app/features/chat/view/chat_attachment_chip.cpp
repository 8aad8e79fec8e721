/*
 * Builds a one-row widget for a single attachment, entirely in the constructor. Image bytes go
 * through thumbnail(), and a null result falls back to a themed glyph. A click on the close button
 * just calls the given callback; the chip neither hides nor deletes itself.
 */
#include "features/chat/view/chat_attachment_chip.h"

#include "features/chat/chat_texts.h"
#include "features/chat/view/chat_glyphs.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// Fills a square and crops what sticks out. At ratio 2 the side is 68, so a 200x100 image scales
// to 136x68 and is drawn from x = -34, which keeps its middle. Bytes that do not decode give a
// null pixmap.
QPixmap thumbnail(const QByteArray &bytes, qreal ratio)
{
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return {};
    const int side = qRound(ChatAttachmentChip::kThumbnail * ratio);
    const QImage square =
        image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap result(side, side);
    // A new pixmap has undefined contents, and the corners outside the clip are never painted.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), 6 * ratio, 6 * ratio);
    painter.setClipPath(clip);
    painter.drawImage(QPointF((side - square.width()) / 2.0, (side - square.height()) / 2.0),
                      square);
    painter.end();
    // Set after painting, so the drawing above works in device pixels; 68 pixels at ratio 2 then
    // show as 34.
    result.setDevicePixelRatio(ratio);
    return result;
}

} // namespace

ChatAttachmentChip::ChatAttachmentChip(const ChatAttachment &attachment,
                                       std::function<void()> onRemove,
                                       const QWidget *context,
                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"chat-page-attachment"_s);
    // A QWidget subclass needs this attribute for the style sheet's border to be drawn.
    setAttribute(Qt::WA_StyledBackground);
    const VantleAppTheme &theme = ThemeScope::of(context);
    setStyleSheet(u"#chat-page-attachment { border: 1px solid %1; border-radius: 10px; }"_s.arg(
        theme.scheme.outlineVariant.name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPaddingXs, kPaddingXs, kPaddingXs, kPaddingXs);
    row->setSpacing(kPaddingS);
    auto *icon = new QLabel;
    icon->setObjectName(u"chat-page-attachment-thumbnail"_s);
    icon->setFixedSize(kThumbnail, kThumbnail);
    icon->setAlignment(Qt::AlignCenter);
    const qreal ratio = context ? context->devicePixelRatioF() : 1.0;
    QPixmap picture;
    if (attachment.kind == ChatAttachmentKind::image)
        picture = thumbnail(attachment.bytes, ratio);
    // Covers documents as well as images whose bytes could not be decoded; the latter keep the
    // image glyph.
    if (picture.isNull()) {
        const ChatGlyphs::Glyph glyph = attachment.kind == ChatAttachmentKind::image
                                            ? ChatGlyphs::Glyph::image
                                            : ChatGlyphs::Glyph::document;
        picture = ChatGlyphs::themedIcon(glyph, 18, context).pixmap(18, 18);
    }
    icon->setPixmap(picture);
    row->addWidget(icon);
    auto *name = new QLabel(attachment.name);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    row->addWidget(name);
    if (const QString size = attachment.sizeLabel(); !size.isEmpty()) {
        auto *label = new QLabel(size);
        label->setProperty("tone", u"muted"_s);
        row->addWidget(label);
    }
    auto *remove = new QToolButton;
    remove->setObjectName(u"chat-page-remove-attachment"_s);
    remove->setAutoRaise(true);
    remove->setIcon(ChatGlyphs::themedIcon(ChatGlyphs::Glyph::close, 14, context));
    const QString tip = ChatTexts::of(context).removeAttachment();
    remove->setToolTip(tip);
    remove->setAccessibleName(tip);
    // The callback is held by copy, and calling an empty std::function would throw.
    connect(remove, &QToolButton::clicked, this, [onRemove] {
        if (onRemove)
            onRemove();
    });
    row->addWidget(remove);
    setAccessibleName(attachment.summary());
}
