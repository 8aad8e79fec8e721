#include "platform/controls/markdown_view.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>

using namespace VantleToken;

namespace {

constexpr int kQuoteBorderWidth = 3;

// Not a null image: for a null one the image handler opens the named file by itself.
QVariant placeholderImage()
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

bool isQuote(const QTextBlock &block)
{
    return block.blockFormat().intProperty(QTextFormat::BlockQuoteLevel) > 0;
}

QColor quoteFill(const VantleColorScheme &scheme)
{
    return scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest
                                                    : scheme.surface;
}

} // namespace

MarkdownView::MarkdownView(int padding, QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("markdown-view"));
    setFrameShape(QFrame::NoFrame);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // Text selection and keyboard scrolling only: until a handler is given, a link is an
    // underlined word, nothing more.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(padding);
    // Consulted before loadResource(): nothing from Markdown images is ever read.
    document()->setResourceProvider([](const QUrl &) { return placeholderImage(); });
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; border: none; "
                                 "padding: 0; }"));
    viewport()->setAutoFillBackground(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        // A copy: the handler may replace itself.
        if (const LinkHandler handler = m_linkHandler)
            handler(link);
    });
}

void MarkdownView::setMarkdownText(const QString &markdown)
{
    m_markdown = markdown;
    document()->setMarkdown(markdown);
    applyTheme();
    verticalScrollBar()->setValue(0);
}

void MarkdownView::setLinkHandler(LinkHandler handler)
{
    m_linkHandler = std::move(handler);
    Qt::TextInteractionFlags flags = Qt::TextSelectableByMouse;
    if (m_linkHandler)
        flags |= Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard;
    setTextInteractionFlags(flags);
}

QVariant MarkdownView::loadResource(int, const QUrl &)
{
    // Not null, so that QTextDocument does not fall back to opening a local file itself.
    return placeholderImage();
}

void MarkdownView::doSetSource(const QUrl &, QTextDocument::ResourceType)
{
    // Never navigates: links only reach the handler.
}

void MarkdownView::applyTheme()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QFont font = theme.textTheme.bodyMedium.font(VantleTextScaleBoundary::of(this));
    document()->setDefaultFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, theme.scheme.onSurface);
    palette.setColor(QPalette::Link, theme.scheme.primary);
    setPalette(palette);
    // The Markdown reader leaves blocks without spacing: paragraphs and headings get room
    // below them, list items a little, and quotes room for their border and padding.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (!isQuote(block)) {
            QTextCursor cursor(block);
            QTextBlockFormat format = block.blockFormat();
            const bool heading = format.headingLevel() > 0;
            const bool last = !block.next().isValid();
            const bool listGoesOn =
                block.textList() && !last && block.next().textList() == block.textList();
            format.setTopMargin(heading && block != document()->begin() ? kPaddingS : 0);
            format.setBottomMargin(last         ? 0
                                   : listGoesOn ? kPaddingXs
                                   : heading    ? kPaddingS
                                                : kPaddingM);
            cursor.setBlockFormat(format);
            continue;
        }
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        const int level = format.intProperty(QTextFormat::BlockQuoteLevel);
        format.setLeftMargin(level * (kQuoteBorderWidth + kPaddingM));
        format.setRightMargin(kPaddingM);
        format.setTopMargin(kPaddingM);
        format.setBottomMargin(kPaddingM);
        cursor.setBlockFormat(format);
        QTextCharFormat text;
        text.setForeground(theme.scheme.onSurface);
        cursor.select(QTextCursor::BlockUnderCursor);
        cursor.mergeCharFormat(text);
    }
    // The document's own colours: the style sheet hides the palette's link colour from it.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment part = fragment.fragment();
            if (!part.isValid() || !part.charFormat().isAnchor())
                continue;
            QTextCursor cursor(document());
            cursor.setPosition(part.position());
            cursor.setPosition(part.position() + part.length(), QTextCursor::KeepAnchor);
            QTextCharFormat link;
            link.setForeground(theme.scheme.primary);
            link.setFontUnderline(true);
            cursor.mergeCharFormat(link);
        }
    }
    viewport()->update();
}

// Each run of quoted blocks becomes one panel:
//   |<3>|<padding M>| text ............ |<padding M>|   padding S above and below
// a rounded rectangle (radius 8) on the highest surface container, its left edge in primary
// down the panel's whole height (clipped to the rounded corners it would shrink to a sliver).
void MarkdownView::paintEvent(QPaintEvent *event)
{
    const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, -verticalScrollBar()->value());
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const qreal margin = document()->documentMargin();
    const qreal width = document()->size().width() - 2 * margin;
    QRectF panel;
    const auto flush = [&] {
        if (panel.isNull())
            return;
        QPainterPath shape;
        shape.addRoundedRect(panel, kRadiusM, kRadiusM);
        painter.fillPath(shape, quoteFill(scheme));
        constexpr qreal edgeRadius = kQuoteBorderWidth / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.primary);
        painter.drawRoundedRect(
            QRectF(panel.left(), panel.top(), kQuoteBorderWidth, panel.height()),
            edgeRadius,
            edgeRadius);
        panel = QRectF();
    };
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (!isQuote(block)) {
            flush();
            continue;
        }
        const QRectF bounds = layout->blockBoundingRect(block);
        const QRectF area(margin, bounds.top() - kPaddingS, width, bounds.height() + 2 * kPaddingS);
        panel = panel.isNull() ? area : panel.united(area);
    }
    flush();
    painter.end();
    QTextBrowser::paintEvent(event);
}
