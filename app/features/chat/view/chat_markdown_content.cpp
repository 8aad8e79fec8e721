/*
 * Shows a message's Markdown in a text browser that grows to its full height instead of scrolling.
 * The text goes to the document, which asks loadImage for each picture; that answers at once with
 * the picture or a placeholder, and fetch later swaps in what had to be loaded. Anything that can
 * change the height ends in updateGeometry, so the surrounding layout measures again through
 * heightForWidth. Painting puts the code boxes down first and lets the base class draw the text
 * over them.
 */
#include "features/chat/view/chat_markdown_content.h"

#include "features/chat/data_image_bytes.h"
#include "features/chat/view/chat_glyphs.h"
#include "features/chat/view/chat_markdown_document.h"

#include "core/detached_task.h"
#include "core/images/cached_network_image_provider.h"
#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/theme/theme_scope.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>

using namespace Qt::StringLiterals;

ChatMarkdownContent::ChatMarkdownContent(QWidget *parent) : QTextBrowser(parent)
{
    m_document = new ChatMarkdownDocument(this);
    // Set before any text arrives, since the document's loadResource has nothing to return for
    // images without it.
    m_document->setImageLoader([this](const QUrl &name) { return loadImage(name); });
    setDocument(m_document);
    setReadOnly(true);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // Selectable, but no link takes a click or the keyboard.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    // The theme draws text fields with a border and padding: this is text, not a field.
    setStyleSheet(
        u"QTextBrowser { background: transparent; border: none; padding: 0; margin: 0; }"_s);
    setViewportMargins(0, 0, 0, 0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag in the policy a layout would not ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::ClickFocus);
    refreshStyle();
}

void ChatMarkdownContent::setMessageText(const QString &markdown, bool streaming)
{
    // A streamed piece often fits on the current last line; the parent is laid out again only when
    // the height changed. The + 1 is there because qFuzzyCompare is relative and does not work
    // near 0.
    const qreal before = m_document->size().height();
    m_document->setMessageText(markdown, streaming);
    if (!qFuzzyCompare(before + 1, m_document->size().height() + 1))
        updateGeometry();
}

int ChatMarkdownContent::heightForWidth(int width) const
{
    // Measuring lays out the very document that is shown, although the method is const. The last
    // width asked for stays in textWidth, which sizeHint, fitted and the code boxes read.
    if (!qFuzzyCompare(m_document->textWidth(), qreal(width)))
        m_document->setTextWidth(width);
    return int(std::ceil(m_document->size().height()));
}

int ChatMarkdownContent::naturalWidth(int maxWidth) const
{
    if (!qFuzzyCompare(m_document->textWidth(), qreal(maxWidth)))
        m_document->setTextWidth(maxWidth);
    // Rounded up with a pixel to spare, so the widest line does not wrap: 120.3 gives 122, but
    // never more than maxWidth.
    return qMin(maxWidth, int(std::ceil(m_document->idealWidth())) + 1);
}

QSize ChatMarkdownContent::sizeHint() const
{
    // textWidth is -1 while no width is set, hence the lower limit of 1.
    return {qMax(1, int(m_document->textWidth())), int(std::ceil(m_document->size().height()))};
}

QSize ChatMarkdownContent::minimumSizeHint() const
{
    return {0, 0};
}

void ChatMarkdownContent::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    // The widget is meant to be as high as its text, so an offset left from a smaller size would
    // only hide the first lines.
    verticalScrollBar()->setValue(0);
}

void ChatMarkdownContent::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    // Shown again under the same theme, the text keeps its colours and its parse.
    if (!m_styleCache.update(theme))
        return;
    QPalette colors = palette();
    colors.setColor(QPalette::Text, theme.scheme.onSurface);
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    // This parses the text again under the new fonts and margins, so the geometry is updated after
    // it.
    m_document->setMessageStyle(m_styleCache.style());
    updateGeometry();
}

QImage ChatMarkdownContent::placeholder() const
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 2 the image has 520 x 360 pixels but still takes up 260 x 180 in the text.
    QImage image(QSize(kImageWidth, kPlaceholderHeight) * ratio,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, 0.5, kImageWidth - 1, kPlaceholderHeight - 1);
    painter.setPen(theme.scheme.outlineVariant);
    painter.setBrush(theme.scheme.surfaceContainerLow);
    painter.drawRoundedRect(box, 8, 8);
    QColor icon = theme.scheme.onSurface;
    icon.setAlphaF(0.36);
    const QRectF glyph(box.center().x() - 11, box.center().y() - 11, 22, 22);
    ChatGlyphs::paint(painter, ChatGlyphs::Glyph::image, glyph, icon);
    return image;
}

QImage ChatMarkdownContent::fitted(const QImage &image) const
{
    if (image.isNull())
        return image;
    // At most the text's width, though never held below kImageWidth, and at most kMaxImageHeight
    // high. With a text width of 500, a 1000 x 800 picture is fitted into 500 x 360 and becomes
    // 450 x 360; a 100 x 50 one keeps its size.
    const int width = qMin(image.width(), qMax(kImageWidth, int(m_document->textWidth())));
    QSize size = image.size().scaled(QSize(width, kMaxImageHeight), Qt::KeepAspectRatio);
    if (size.width() > image.width())
        size = image.size();
    const qreal ratio = devicePixelRatioF();
    QImage scaled = image.scaled(size * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

QVariant ChatMarkdownContent::loadImage(const QUrl &name)
{
    const QString uri = name.toString();
    // Data URIs are decoded on the spot and never reach the cache. Bytes that are no picture leave
    // the placeholder and are not reported.
    if (const std::optional<QByteArray> bytes = dataImageBytes(uri)) {
        const QImage image = QImage::fromData(*bytes);
        if (image.isNull())
            return placeholder();
        reportLoaded(uri);
        return fitted(image);
    }
    const QString scheme = name.scheme().toLower();
    if (scheme != u"http"_s && scheme != u"https"_s)
        return placeholder();
    ImageFileCache *cache = ImageCacheScope::of(this);
    if (!cache)
        return placeholder();
    const CachedNetworkImageProvider provider(*cache, uri);
    if (const std::optional<QImage> cached = provider.cachedImage()) {
        reportLoaded(uri);
        return fitted(*cached);
    }
    fetch(uri);
    return placeholder();
}

void ChatMarkdownContent::fetch(const QString &url)
{
    // A URL stays in the set after a failure too, so this widget fetches it at most once, however
    // often the document asks for it.
    if (m_fetching.contains(url))
        return;
    m_fetching.insert(url);
    // Not checked for null here: loadImage, the only caller, has already done so.
    ImageFileCache *cache = ImageCacheScope::of(this);
    const QPointer<ChatMarkdownContent> self = this;
    // Named first: g++ 12 destroys temporaries converted into coroutine parameters twice.
    const CachedNetworkImageProvider provider(*cache, url);
    // The load may outlast the widget, hence the QPointer. Everything is passed as a parameter,
    // because parameters are copied into the coroutine's frame while captures would die with the
    // lambda at the end of this statement.
    runDetached(
        [](QPointer<ChatMarkdownContent> self,
           CachedNetworkImageProvider provider,
           QString url) -> QCoro::Task<> {
            QImage image;
            try {
                QCoro::Task<QImage> load = provider.resolve();
                image = co_await std::move(load);
            } catch (...) {
                // A picture that cannot be had keeps its placeholder.
                co_return;
            }
            if (!self || image.isNull())
                co_return;
            self->m_document->addResource(
                QTextDocument::ImageResource, QUrl(url), self->fitted(image));
            // The picture rarely has the placeholder's size, so the lines must be laid out again
            // before the new height is asked for.
            self->m_document->markContentsDirty(0, self->m_document->characterCount());
            self->updateGeometry();
            self->viewport()->update();
            self->reportLoaded(url);
        }(self, provider, url),
        u"chat: message image"_s);
}

void ChatMarkdownContent::reportLoaded(const QString &url)
{
    if (m_reported.contains(url))
        return;
    // Entered before the call is queued, so a second request in the meantime queues nothing.
    m_reported.insert(url);
    // After the frame that shows it, and only while this text is still shown.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_onImageLoaded)
                m_onImageLoaded();
        },
        Qt::QueuedConnection);
}

QString ChatMarkdownContent::imageAt(const QPoint &position) const
{
    const QPointF point = position + QPointF(0, verticalScrollBar()->value());
    const int at = m_document->documentLayout()->hitTest(point, Qt::ExactHit);
    if (at < 0)
        return {};
    // A cursor's format is that of the character before it. For a picture at position 5, a hit on
    // its left half gives 5 and only 6 sees the picture; a hit on its right half gives 6 directly.
    for (int candidate : {at, at + 1}) {
        QTextCursor cursor(m_document);
        cursor.setPosition(qMin(candidate, m_document->characterCount() - 1));
        const QTextCharFormat format = cursor.charFormat();
        if (format.isImageFormat())
            return format.toImageFormat().name();
    }
    return {};
}

void ChatMarkdownContent::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first, so the selection is settled: releasing after a drag over a
    // picture selects it and does not open it.
    QTextBrowser::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || textCursor().hasSelection())
        return;
    const QString image = imageAt(event->position().toPoint());
    if (!image.isEmpty() && m_onOpenImage)
        m_onOpenImage(image);
}

//  ┌ code box ──────────────────────────┐  padding above the first line
//  │ padding │ code lines     │ padding │  the block margins of the code block run
//  └────────────────────────────────────┘  padding below the last line
void ChatMarkdownContent::paintEvent(QPaintEvent *event)
{
    const MarkdownMessageStyle &style = m_document->messageStyle();
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, -verticalScrollBar()->value());
    QAbstractTextDocumentLayout *layout = m_document->documentLayout();
    const qreal padding = style.codeBlockPadding;
    // Only the boxes in the painted rows: a long answer's end is painted at every update.
    const QRectF painted = QRectF(event->rect()).translated(0, verticalScrollBar()->value());
    int low = 0;
    int high = m_document->blockCount() - 1;
    // Finds the first block that reaches into the painted rows, counting the padding below it.
    // With 8 blocks, if block 3 ends above them the search goes on in 4 to 7.
    while (low < high) {
        const int middle = (low + high) / 2;
        const QRectF box = layout->blockBoundingRect(m_document->findBlockByNumber(middle));
        if (box.bottom() + padding < painted.top())
            low = middle + 1;
        else
            high = middle;
    }
    QTextBlock block = m_document->findBlockByNumber(low);
    // The search may land inside a code block; its box has to start at the first line of the run,
    // or its top edge would be drawn in the middle.
    while (block.previous().isValid() && ChatMarkdownDocument::isCodeBlock(block.previous()))
        block = block.previous();
    for (; block.isValid(); block = block.next()) {
        if (layout->blockBoundingRect(block).top() - padding > painted.bottom())
            break;
        if (!ChatMarkdownDocument::isCodeBlock(block))
            continue;
        const QTextBlock first = block;
        QTextBlock last = block;
        while (last.next().isValid() && ChatMarkdownDocument::isCodeBlock(last.next()))
            last = last.next();
        const QRectF top = layout->blockBoundingRect(first);
        const QRectF bottom = layout->blockBoundingRect(last);
        // The block rectangles leave the margins out: the padding is drawn around them.
        const qreal y = top.top() - padding;
        const qreal end = bottom.bottom() + padding;
        // Half a pixel inside on each side, so a thin border is not cut off. Lines from 100 to 160
        // with a padding of 12 give a box from 88.5 to 171.5.
        const QRectF box(0.5, y + 0.5, m_document->textWidth() - 1, end - y - 1);
        painter.setPen(QPen(style.codeBlockBorder, style.codeBlockBorderWidth));
        painter.setBrush(style.codeBlockBackground);
        painter.drawRoundedRect(box, style.codeBlockRadius, style.codeBlockRadius);
        // The loop goes on after the run, so its box is painted once and not again for each line.
        block = last;
    }
    // Ended before the base class paints on the same viewport with a painter of its own.
    painter.end();
    QTextBrowser::paintEvent(event);
}
