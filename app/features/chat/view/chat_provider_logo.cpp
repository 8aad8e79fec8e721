/*
 * Resolves a provider key to a logo style and paints it as a downloaded SVG icon or a letter
 * badge. setProvider() looks the key up in a static table, forms the icon address and starts
 * load(), whose detached coroutine stores either the bytes or the badge flag and asks for a
 * repaint. paintEvent() draws from that stored state alone. A generation counter, raised for each
 * new request, lets a late result recognise that it is out of date.
 */
#include "features/chat/view/chat_provider_logo.h"

#include "core/detached_task.h"
#include "core/images/cached_svg_network_loader.h"
#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/theme/theme_scope.h"

#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

namespace {

// One provider of the table, made of literals and plain numbers so that no Qt string is built
// before a lookup matches.
struct Row
{
    // Compared with the trimmed, lower-cased input, so it must be written in lower case to be
    // found.
    const char16_t *key;
    const char16_t *badge;
    const char16_t *name;
    // Null when the provider has no icon; its badge is then used without a request.
    const char16_t *slug;
    QRgb background;
    QRgb foreground;
    // kNone stands for no border and becomes an empty optional in the style.
    QRgb border;
};

// Zero is fully transparent black, so it cannot be confused with the opaque colours of the table.
constexpr QRgb kNone = 0;

// clang-format off
const Row kRows[] = {
    {u"anthropic", u"A\\", u"Anthropic", u"anthropic", 0xFF1F2937, 0xFFFFFFFF, kNone},
    {u"openai", u"AI", u"OpenAI", u"openai", 0xFF1F2937, 0xFFFFFFFF, kNone},
    {u"google", u"G", u"Google", u"google", 0xFFFFFFFF, 0xFF000000, 0xFFE5E7EB},
    {u"gemini", u"G", u"Gemini", u"gemini", 0xFFFFFFFF, 0xFF000000, 0xFFE5E7EB},
    {u"deepseek", u"DS", u"DeepSeek", u"deepseek", 0xFF1F2937, 0xFFFFFFFF, kNone},
    {u"kimi", u"K", u"Kimi", u"kimi", 0xFF1F1F1F, 0xFFFFFFFF, kNone},
    {u"mulerun", u"M", u"MuleRun", nullptr, 0xFF1F2937, 0xFFFFFFFF, kNone},
    {u"amazon", u"aws", u"AWS", u"aws", 0xFF232F3E, 0xFFFFFFFF, kNone},
    {u"bedrock", u"BR", u"Bedrock", u"bedrock", 0xFF232F3E, 0xFFFFFFFF, kNone},
    {u"qwen", u"Q", u"Qwen", u"qwen", 0xFFEFF6FF, 0xFF1D4ED8, kNone},
    {u"minimax", u"MM", u"MiniMax", u"minimax", 0xFF1F2937, 0xFFFFFFFF, kNone},
    {u"bytedance", u"BD", u"ByteDance", u"bytedance", 0xFF1F2937, 0xFFFFFFFF, kNone},
    {u"doubao", u"D", u"Doubao", u"doubao", 0xFF1F2937, 0xFFFFFFFF, kNone},
    {u"meta", u"\u221E", u"Meta", u"meta", 0xFFEFF6FF, 0xFF1D4ED8, kNone},
    {u"mistral", u"M", u"Mistral", u"mistral", 0xFFFFF7ED, 0xFFC2410C, kNone},
    {u"cohere", u"C", u"Cohere", u"cohere", 0xFF1F2937, 0xFFFFFFFF, kNone},
    {u"ollama", u"O", u"Ollama", u"ollama", 0xFF1F2937, 0xFFFFFFFF, kNone},
    {u"luma", u"L", u"Luma", u"luma", 0xFF1F2937, 0xFFFFFFFF, kNone},
    {u"kling", u"K", u"Kling", u"kling", 0xFF1F2937, 0xFFFFFFFF, kNone},
    {u"nova", u"N", u"Nova", u"nova", 0xFF232F3E, 0xFFFFFFFF, kNone},
    {u"grok", u"G", u"Grok", u"grok", 0xFF1F2937, 0xFFFFFFFF, kNone},
    {u"xai", u"x", u"xAI", u"xai", 0xFF1F2937, 0xFFFFFFFF, kNone},
    {u"zai", u"ZAI", u"Z.ai", nullptr, 0xFF1F2937, 0xFFFFFFFF, kNone},
    {u"stability", u"SD", u"Stability", nullptr, 0xFFEFF6FF, 0xFF1D4ED8, 0xFFDBEAFE},
    {u"openrouter", u"OR", u"OpenRouter", u"openrouter", 0xFF1F2937, 0xFFFFFFFF, kNone},
    // The badge of Alibaba Cloud is the first character of its Chinese name (U+963F).
    {u"alibabacloud", u"\u963F", u"Alibaba Cloud", u"alibabacloud", 0xFFFFF7ED, 0xFFC2410C, kNone},
    {u"happyhorse", u"HH", u"Happyhorse", nullptr, 0xFF1F2937, 0xFFFFFFFF, kNone},
};
// clang-format on

constexpr int kLargeBox = 22;
// Used for boxes larger than kLargeBox; boxes of 22 and below take kSmallIcon.
constexpr int kLargeIcon = 26;
constexpr int kSmallIcon = 18;

} // namespace

ChatProviderLogoStyle ChatProviderLogoStyle::of(const QString &providerKey)
{
    // Only case and outer whitespace are forgiven: " OpenAI " finds its row, while a key with
    // anything added falls through to the default style.
    const QString key = providerKey.trimmed().toLower();
    for (const Row &row : kRows) {
        if (key != QStringView(row.key))
            continue;
        ChatProviderLogoStyle style;
        style.badge = QString::fromUtf16(row.badge);
        style.name = QString::fromUtf16(row.name);
        if (row.slug)
            style.iconSlug = QString::fromUtf16(row.slug);
        style.background = QColor::fromRgba(row.background);
        style.foreground = QColor::fromRgba(row.foreground);
        if (row.border != kNone)
            style.border = QColor::fromRgba(row.border);
        return style;
    }
    return {u"\u2022"_s,
            u"Model"_s,
            std::nullopt,
            QColor::fromRgba(0xFFE5E7EB),
            QColor::fromRgba(0xFF4B5563),
            std::nullopt};
}

QString providerIconUrl(const QString &host, const QString &slug)
{
    QString base = host;
    // All trailing slashes go, so a host ending in two of them still gets exactly one before the
    // path. An empty host is not rejected here; setProvider() checks for it.
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + u"/@lobehub/icons-static-svg@latest/icons/"_s + slug + u".svg"_s;
}

ChatProviderGlyph::ChatProviderGlyph(int size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
}

void ChatProviderGlyph::setProvider(const QString &providerKey, const QString &iconHost)
{
    m_style = ChatProviderLogoStyle::of(providerKey);
    setAccessibleName(m_style.name + u" logo"_s);
    // An empty address means that there is nothing to fetch, either because the style has no slug
    // or because no host is given.
    const QString url = m_style.iconSlug && !iconHost.isEmpty()
                            ? providerIconUrl(iconHost, *m_style.iconSlug)
                            : QString();
    // The same address keeps its icon, its running load or the badge left by a failure, so
    // repeated calls do not fetch again. The empty address goes on, because the badge itself may
    // differ between providers.
    if (url == m_url && !url.isEmpty())
        return;
    m_url = url;
    m_svg.clear();
    m_badge = url.isEmpty();
    // Raised even when no load follows, so that a load still running for the previous provider
    // cannot replace the new badge.
    ++m_generation;
    update();
    if (!url.isEmpty())
        load(url);
}

void ChatProviderGlyph::load(const QString &url)
{
    ImageFileCache *cache = ImageCacheScope::of(this);
    if (!cache) {
        m_badge = true;
        return;
    }
    // Named first: g++ 12 destroys temporaries converted into coroutine parameters twice.
    const QPointer<ChatProviderGlyph> self = this;
    const CachedSvgNetworkLoader loader(*cache, url);
    // The lambda captures nothing: the closure is a temporary that is gone once the coroutine
    // first suspends, whereas its parameters live on in the coroutine frame.
    runDetached(
        [](QPointer<ChatProviderGlyph> self,
           CachedSvgNetworkLoader loader,
           quint64 generation) -> QCoro::Task<> {
            QByteArray bytes;
            bool failed = false;
            // A failed read is caught here and ends as the letter badge.
            try {
                QCoro::Task<QByteArray> read = loader.prepareMessage();
                bytes = co_await std::move(read);
            } catch (...) {
                failed = true;
            }
            // The widget may have been destroyed or given another provider during the wait; the
            // null check must come first, as the second test reads the widget.
            if (!self || generation != self->m_generation)
                co_return;
            // Bytes that arrive but do not parse as SVG count as a failure too, so paintEvent()
            // gets only a valid icon.
            if (!failed && !QSvgRenderer(bytes).isValid())
                failed = true;
            self->m_badge = failed;
            self->m_svg = failed ? QByteArray() : bytes;
            self->update();
        }(self, loader, m_generation),
        u"chat: provider logo"_s);
}

void ChatProviderGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, m_size, m_size);
    if (m_badge) {
        const qreal radius = m_size > kLargeBox ? 8 : 5;
        painter.setPen(m_style.border ? QPen(*m_style.border, 1) : QPen(Qt::NoPen));
        painter.setBrush(m_style.background);
        // The half-pixel inset keeps the one-pixel border inside the box and on whole pixels.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        QFont font = this->font();
        font.setPixelSize(m_size > kLargeBox ? 10 : 8);
        font.setWeight(QFont::Black);
        painter.setFont(font);
        painter.setPen(m_style.foreground);
        painter.setClipRect(box);
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, m_style.badge);
        return;
    }
    // The load is still running, so the box stays empty.
    if (m_svg.isEmpty())
        return;
    const int icon = m_size > kLargeBox ? kLargeIcon : kSmallIcon;
    const qreal ratio = devicePixelRatioF();
    // The icon is drawn into its own image first because the tint below works on everything
    // already painted; on the widget it would also colour the background. At a ratio of 2 an
    // 18-pixel icon gets a 36-pixel image.
    QImage image(QSize(icon, icon) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, so it must be cleared before drawing.
    image.fill(Qt::transparent);
    {
        QPainter svgPainter(&image);
        QSvgRenderer renderer(m_svg);
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        renderer.render(&svgPainter, QRectF(0, 0, icon, icon));
        if (ThemeScope::of(this).brightness == VantleBrightness::Dark) {
            // SourceIn keeps the alpha of the icon and replaces its colour, which leaves a white
            // silhouette.
            svgPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            svgPainter.fillRect(QRectF(0, 0, icon, icon), Qt::white);
        }
    }
    // Centres the icon: in a box of 32 the 26-pixel icon starts at 3.
    painter.drawImage(QRectF((m_size - icon) / 2.0, (m_size - icon) / 2.0, icon, icon), image);
}
