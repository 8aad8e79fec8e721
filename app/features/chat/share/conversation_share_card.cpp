/*
 * Turns one answer into a PNG card. generatePng awaits resolveContent, the step that may use the
 * network, then render has layoutFor measure the texts, image box and QR code, allocates a bitmap
 * of that height and lets paint fill it from top to bottom. layoutFor and paint share no running
 * position: the constant in the height formula is the sum of the fixed steps paint takes, so a
 * change to a gap in one needs the same change in the other. An answer image that cannot be loaded
 * fails the whole card instead of being left out.
 */
#include "features/chat/share/conversation_share_card.h"

#include "features/chat/chat_texts.h"
#include "features/chat/data_image_bytes.h"
#include "features/chat/media/chat_image_bytes.h"
#include "features/chat/media/chat_image_error.h"

#include "core/strings/app_strings.h"
#include "platform/qr/qr_code.h"
#include "platform/qr/qr_code_painter.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kContentLeft = 38;
constexpr qreal kContentRight = 862;
// Equals kContentRight - kContentLeft, 862 - 38, and leaves 38 pixels free on both sides of the
// 900-pixel card. Change the three together.
constexpr qreal kContentWidth = 824;
constexpr QRgb kBackground = 0xFF17191B;
constexpr QRgb kDivider = 0xFF3A3D42;
constexpr QRgb kMuted = 0xFF8B8E97;
constexpr QRgb kAnswerColor = 0xFFE8EAEE;
constexpr QRgb kQuestionBox = 0xFF313338;
constexpr QRgb kImageBox = 0xFF111315;
constexpr QRgb kFooterMeta = 0xFF686B73;
constexpr qreal kLineWidth = 1.2;
// The smallest side of the code. The height formula in layoutFor already contains it and adds just
// the growth beyond it.
constexpr qreal kCodeSide = 170;
constexpr qreal kCodePlateMargin = 13;
constexpr qreal kBadgeSide = 50;
const QString kLogo = u":/assets/brand/logo.svg"_s;
const QString kImageFailed = u"Could not load conversation answer image."_s;
const QString kEncodeFailed = u"Could not encode conversation share image."_s;

ShareTextStyle style(QRgb color, int weight, qreal size, qreal lineHeight)
{
    return {QColor::fromRgba(color), weight, size, lineHeight};
}

void divider(QPainter &painter, qreal y)
{
    painter.save();
    painter.setPen(QPen(QColor::fromRgba(kDivider), kLineWidth));
    painter.drawLine(QPointF(kContentLeft, y), QPointF(kContentRight, y));
    painter.restore();
}

// The logo scaled to fit box, centred, drawn from its vector form.
void paintLogo(QPainter &painter, const QRectF &box)
{
    QSvgRenderer renderer(kLogo);
    QSizeF size = renderer.defaultSize();
    // A logo that did not load has an empty size; the card is then drawn without it.
    if (size.isEmpty())
        return;
    size.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, target);
    painter.restore();
}

// Finds the image format from the bytes and reads one frame, so an animation shows its first
// picture. Bytes that cannot be decoded give a null image, which resolveContent turns into an
// error.
QImage decodeFirstFrame(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.read();
}

// The URI is taken by value because the coroutine keeps using it after it suspends; http must stay
// alive until the download ends. Without a client just data URIs load, and other schemes give
// nullopt, which the caller reports as a failed image.
QCoro::Task<std::optional<QByteArray>> answerImageBytes(QString uri, HttpClient *http)
{
    const QUrl url(uri);
    const QString scheme = url.scheme().toLower();
    if (scheme == u"data") {
        std::optional<QByteArray> bytes = dataImageBytes(uri);
        co_return bytes;
    }
    if ((scheme == u"http" || scheme == u"https") && http) {
        QCoro::Task<QByteArray> download = ChatImageBytes::plainGet(*http, url);
        std::optional<QByteArray> bytes = co_await std::move(download);
        co_return bytes;
    }
    co_return std::nullopt;
}

} // namespace

std::optional<QString> ConversationShareCard::firstMarkdownImageUri(const QString &markdown)
{
    // The alt text may be empty, the target may not: "![cat]( pic.png )" gives "pic.png". A
    // relative target like this one passes the check below but has no scheme answerImageBytes can
    // load, so the card then fails.
    static const QRegularExpression kImage(u"!\\[[^\\]]*\\]\\(([^)]+)\\)"_s);
    const QRegularExpressionMatch match = kImage.match(markdown);
    if (!match.hasMatch())
        return std::nullopt;
    const QString target = match.captured(1).trimmed();
    // Only the first match counts. When its target is unusable no later image is tried, and the
    // Markdown stays in the text as written.
    if (target.isEmpty() || !QUrl(target, QUrl::StrictMode).isValid())
        return std::nullopt;
    return target;
}

QString ConversationShareCard::removeFirstMarkdownImage(const QString &markdown)
{
    // The same pattern as in firstMarkdownImageUri without the capture group. The two must match
    // the same span, or the card would drop one image from the text and show another.
    static const QRegularExpression kImage(u"!\\[[^\\]]*\\]\\([^)]+\\)"_s);
    const QRegularExpressionMatch match = kImage.match(markdown);
    if (!match.hasMatch())
        return markdown;
    QString text = markdown;
    text.remove(match.capturedStart(), match.capturedLength());
    return text;
}

QCoro::Task<ConversationShareCard::Content> ConversationShareCard::resolveContent(QString answer,
                                                                                  HttpClient *http)
{
    const QString trimmed = answer.trimmed();
    const std::optional<QString> uri = firstMarkdownImageUri(trimmed);
    Content content;
    if (!uri) {
        // A blank answer still yields a text, so the card has an answer area one line high.
        // layoutFor trims this space away and puts it back for the same reason.
        content.text = trimmed.isEmpty() ? u" "_s : trimmed;
        co_return content;
    }
    std::optional<QByteArray> bytes;
    // Any standard exception from loading is replaced by the one message the card reports,
    // whatever went wrong underneath.
    try {
        QCoro::Task<std::optional<QByteArray>> load = answerImageBytes(*uri, http);
        bytes = co_await std::move(load);
    } catch (const std::exception &) {
        throw ChatImageError(kImageFailed);
    }
    if (!bytes || bytes->isEmpty())
        throw ChatImageError(kImageFailed);
    content.image = decodeFirstFrame(*bytes);
    if (content.image.isNull())
        throw ChatImageError(kImageFailed);
    // Later images stay in the text as Markdown source. The text may end up empty, and then the
    // card shows the image alone.
    content.text = removeFirstMarkdownImage(trimmed).trimmed();
    co_return content;
}

// The box is always 824 wide and takes the image's proportions only between 320 and 680 high. A
// 1600 × 900 image gives 463.5, a 3000 × 500 one gives 137.3 and is raised to 320, a 500 × 1000
// one gives 1648 and is lowered to 680. A zero height counts as a square.
QSizeF ConversationShareCard::constrainedAnswerImageSize(QSizeF imageSize)
{
    const qreal ratio = imageSize.height() > 0 ? imageSize.width() / imageSize.height() : qreal(1);
    const qreal height = ratio > 0 ? kContentWidth / ratio : kContentWidth;
    return {kContentWidth, qBound<qreal>(320, height, 680)};
}

ConversationShareCard::Layout ConversationShareCard::layoutFor(const ConversationShareData &data,
                                                               const Content &content)
{
    // data.strings is dereferenced here and in paint, so it must be set although its default is
    // null.
    const ChatTexts texts(*data.strings);
    Layout layout;
    layout.question = data.question.value_or(QString()).trimmed();
    layout.answerText = content.text.trimmed();
    if (!layout.question.isEmpty()) {
        layout.questionLabel.emplace(texts.shareQuestionLabel(), style(kMuted, 500, 28, 1));
        layout.questionText.emplace(layout.question, style(0xFFFFFFFF, 600, 34, 1.25), 364, 2);
        // The 72 is the 36-pixel padding on both sides. A question that wraps is 364 wide and
        // reaches the limit, 364 + 72 = 436; a widest text of 150 gives 222 and is raised to 280.
        layout.questionBoxWidth = qBound<qreal>(
            280, qMax(layout.questionLabel->width(), layout.questionText->width()) + 72, 436);
        // 14 is the gap between label and question, 52 the 26 pixels above and below them. With
        // two question lines: 28 + 14 + 85 + 52 = 179. paint places the texts with the same
        // offsets.
        layout.questionBoxHeight =
            layout.questionLabel->height() + 14 + layout.questionText->height() + 52;
    }
    const bool image = !content.image.isNull();
    if (image)
        layout.answerImageSize = constrainedAnswerImageSize(QSizeF(content.image.size()));
    // Left unset only when an image stands alone; paint relies on this to decide on the gap under
    // the image.
    if (!layout.answerText.isEmpty() || !image)
        layout.answer.emplace(layout.answerText.isEmpty() ? u" "_s : layout.answerText,
                              style(kAnswerColor, 500, 34, 1.45),
                              kContentWidth);
    // High error correction lets the code still scan with the logo badge covering its centre.
    layout.code =
        QrCode::encode(data.shareUrl.toString(QUrl::FullyEncoded), QrCode::ErrorCorrection::High);
    layout.codeSide = QrCodePainter::sideFor(layout.code, 0, kCodeSide, 1);
    // 882 is what paint always uses: 226 down to the first block, 70 for the status line, 72 and
    // 160 around the footer, 196 for the smallest QR plate and 158 below it.
    layout.height = 882 + (layout.codeSide - kCodeSide) +
                    (layout.question.isEmpty() ? 20 : layout.questionBoxHeight + 38) +
                    (image ? layout.answerImageSize->height() : 0) +
                    (image && !layout.answerText.isEmpty() ? 28 : 0) +
                    (layout.answer ? layout.answer->height() : 0);
    return layout;
}

// Expects the layout computed from the same data and content. y is the top of the next block, and
// each block moves it on by its own height and gap.
void ConversationShareCard::paint(QPainter &painter,
                                  const ConversationShareData &data,
                                  const Content &content,
                                  const Layout &layout)
{
    const ChatTexts texts(*data.strings);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(0, 0, kWidth, layout.height), QColor::fromRgba(kBackground));

    // Header: the name and the logo, centred as a pair.
    const ShareTextBlock name(u"Kestrin"_s, style(0xFFFFFFFF, 800, 46, 1));
    // 14 is the gap and 58 the logo's width. A name 200 wide makes a pair of 272, which starts at
    // 314 and leaves 314 on the right.
    const qreal pairLeft = (kWidth - (name.width() + 14 + 58)) / 2;
    name.paint(painter, QPointF(pairLeft, 70));
    paintLogo(painter, QRectF(pairLeft + name.width() + 14, 66, 58, 55));
    divider(painter, 182);
    qreal y = 226;

    if (layout.questionLabel && layout.questionText) {
        const QRectF box(kContentRight - layout.questionBoxWidth,
                         y,
                         layout.questionBoxWidth,
                         layout.questionBoxHeight);
        QPainterPath path;
        path.addRoundedRect(box, 48, 48);
        painter.fillPath(path, QColor::fromRgba(kQuestionBox));
        layout.questionLabel->paint(painter, box.topLeft() + QPointF(36, 26));
        layout.questionText->paint(
            painter, box.topLeft() + QPointF(36, 26 + layout.questionLabel->height() + 14));
        y += layout.questionBoxHeight + 38;
    }

    const ShareTextBlock completed(texts.shareCompleted(), style(kAnswerColor, 800, 30, 1));
    completed.paint(painter, QPointF(110, y));
    // The logo is centred on x = 56 and on the middle of the text line, whatever its height.
    paintLogo(painter, QRectF(56 - 17, y + completed.height() / 2 - 18, 34, 36));
    y += 70;
    if (layout.answerImageSize) {
        const QRectF box(QPointF(kContentLeft, y), *layout.answerImageSize);
        QPainterPath path;
        path.addRoundedRect(box, 18, 18);
        painter.fillPath(path, QColor::fromRgba(kImageBox));
        // The whole image is shown, never cropped to the box: 500 × 1000 in a box of 824 × 680
        // becomes 340 × 680 with 242 pixels of box colour on either side.
        QSizeF fitted = QSizeF(content.image.size());
        fitted.scale(box.size(), Qt::KeepAspectRatio);
        painter.save();
        painter.setClipPath(path);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(
            QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted),
            content.image);
        painter.restore();
        // The border is drawn after the clip is lifted, since the clip would cut off the outer
        // half of its line. The empty brush keeps drawPath from filling over the image.
        painter.save();
        painter.setPen(QPen(QColor::fromRgba(kDivider), kLineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.restore();
        y += box.height() + (layout.answer ? 28 : 0);
    }
    if (layout.answer) {
        layout.answer->paint(painter, QPointF(kContentLeft, y));
        y += layout.answer->height();
    }
    y += 72;

    // Footer: logo, label, the notice with the date, a divider.
    const qreal middle = y + 44;
    paintLogo(painter, QRectF(66 - 26.5, middle - 28, 53, 56));
    const ShareTextBlock label(data.footerLabel, style(kMuted, 700, 28, 1), 320);
    label.paint(painter, QPointF(116, middle - label.height() / 2));
    // The limits keep the two texts apart: the label ends at 116 + 320 = 436 at the latest, the
    // notice starts at 862 - 370 = 492 at the earliest.
    const ShareTextBlock meta(texts.shareAiNotice() + u"  |  "_s + shortDate(data.createdAt),
                              style(kFooterMeta, 600, 24, 1),
                              370,
                              std::nullopt,
                              Qt::AlignRight);
    meta.paint(painter, QPointF(kContentRight - meta.width(), middle - meta.height() / 2));
    divider(painter, y + 112);
    y += 160;

    // The QR block: the plate keeps a 13-pixel margin around the code as it grows.
    const qreal plateSide = layout.codeSide + 2 * kCodePlateMargin;
    const QRectF plate((kWidth - plateSide) / 2, y, plateSide, plateSide);
    QPainterPath platePath;
    platePath.addRoundedRect(plate, 10, 10);
    painter.fillPath(platePath, Qt::white);
    painter.save();
    // Smoothing would blur the edges between modules. The restore below turns it on again for the
    // round badge.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRectF painted = QrCodePainter::paint(painter,
                                                layout.code,
                                                QRectF(plate.left() + kCodePlateMargin,
                                                       plate.top() + kCodePlateMargin,
                                                       layout.codeSide,
                                                       layout.codeSide));
    painter.restore();
    // The badge hides no more modules than the code restores; the logo keeps its share of it.
    const QRectF badge = QrCodePainter::markRect(layout.code, 0, painted, kBadgeSide);
    if (!badge.isEmpty()) {
        // Corners and logo shrink with the badge: at a width of 25 the scale is 0.5, the radius 5
        // and the logo 19.
        const qreal scale = badge.width() / kBadgeSide;
        QPainterPath badgePath;
        badgePath.addRoundedRect(badge, 10 * scale, 10 * scale);
        painter.fillPath(badgePath, Qt::white);
        const qreal logo = 38 * scale;
        paintLogo(painter,
                  QRectF(badge.center() - QPointF(logo / 2, logo / 2), QSizeF(logo, logo)));
    }
    // The slogan ends 82 + 24 = 106 below the plate, which leaves 52 of the 158 as bottom margin,
    // or 72 without a question because layoutFor then adds 20.
    const qreal below = y + plateSide;
    const ShareTextBlock scan(texts.shareScanToTry(), style(0xFFFFFFFF, 800, 30, 1));
    scan.paint(painter, QPointF((kWidth - scan.width()) / 2, below + 32));
    const ShareTextBlock slogan(texts.shareSlogan(), style(kMuted, 700, 24, 1));
    slogan.paint(painter, QPointF((kWidth - slogan.width()) / 2, below + 82));
}

QImage ConversationShareCard::render(const ConversationShareData &data, const Content &content)
{
    const Layout layout = layoutFor(data, content);
    // Rounded up so that a fractional height does not cut the last row.
    const int height = int(std::ceil(layout.height));
    // Refused before allocating: a card past the decoded-image budget would end the process.
    const qint64 bytes = qint64(kWidth) * height * 4;
    // The limit is in megabytes, and 0 means no limit, hence the budget > 0 test.
    const qint64 budget = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (height <= 0 || (budget > 0 && bytes > budget))
        throw ChatImageError(kEncodeFailed);
    QImage image(kWidth, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw ChatImageError(kEncodeFailed);
    image.fill(QColor::fromRgba(kBackground));
    QPainter painter(&image);
    paint(painter, data, content, layout);
    painter.end();
    return image;
}

// data is a copy held by the coroutine, but the strings it points to and http must outlive the
// task. After the one wait, drawing and encoding run without suspending.
QCoro::Task<QByteArray> ConversationShareCard::generatePng(ConversationShareData data,
                                                           HttpClient *http)
{
    QCoro::Task<Content> resolve = resolveContent(data.answer, http);
    const Content content = co_await std::move(resolve);
    const QImage image = render(data, content);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || png.isEmpty())
        throw ChatImageError(kEncodeFailed);
    co_return png;
}

QString ConversationShareCard::shortDate(const QDateTime &time)
{
    return time.toLocalTime().date().toString(u"yyyy-MM-dd"_s);
}
