/*
 * Decides how a card's artwork looks and where its image may come from. For the generated artwork,
 * keyword rules pick a starting preset from the app's texts, then valid metadata values replace
 * its colour and icon independently. For the server's image, the reference is resolved first and
 * the result is then compared with the API's origin to decide whether headers go with it. Bad or
 * missing input gives an empty result or keeps the earlier choice; it is not reported as an error.
 */
#include "features/marketplace/page/marketplace_artwork_rules.h"

#include <QHash>

#include <cmath>

using namespace Qt::StringLiterals;

namespace MarketplaceArtworkRules {

namespace {

struct Rule
{
    QStringList words;
    QString icon;
    QRgb color;
};

QStringList wordsOf(std::initializer_list<const char *> words)
{
    QStringList list;
    for (const char *word : words)
        list.append(QString::fromUtf8(word));
    return list;
}

const QList<Rule> &rules()
{
    // Built on first use, with one Rule for each macro entry in the included file. The order of
    // entries matters, since artworkPreset stops at the first match.
    static const QList<Rule> table = {
#define KESTRIN_ARTWORK_RULE(icon, color, ...)                                                     \
    Rule{wordsOf({__VA_ARGS__}), QString::fromUtf8(icon), color},
#include "features/marketplace/page/marketplace_artwork_keywords.inc"
#undef KESTRIN_ARTWORK_RULE
    };
    return table;
}

int portOf(const QUrl &url)
{
    if (url.port() != -1)
        return url.port();
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return 443;
    if (scheme == u"http")
        return 80;
    return -1;
}

} // namespace

// The parameters come colour first while the struct holds the icon first, so the braces swap them.
// An empty optional keeps the present value.
Preset Preset::copyWith(std::optional<QColor> newColor, std::optional<QString> newIcon) const
{
    return {newIcon.value_or(icon), newColor.value_or(color)};
}

std::optional<QUrl> resolveAsset(const std::optional<QString> &reference, const QUrl &base)
{
    if (!reference)
        return std::nullopt;
    const QUrl url(*reference, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QUrl resolved = url.scheme().isEmpty() ? base.resolved(url) : url;
    // Checked after resolving, so that it covers both absolute references and those which took
    // their scheme from the base.
    const QString scheme = resolved.scheme().toLower();
    if ((scheme != u"http" && scheme != u"https") || resolved.host().isEmpty())
        return std::nullopt;
    return resolved;
}

HttpHeaders assetHeaders(const QUrl &image, const QUrl &base, const HttpHeaders &headers)
{
    // All three parts must agree. The same host on another port, or http against https, counts as
    // a different origin and gets no headers.
    if (image.scheme().compare(base.scheme(), Qt::CaseInsensitive) != 0 ||
        image.host().compare(base.host(), Qt::CaseInsensitive) != 0 ||
        portOf(image) != portOf(base))
        return {};
    return headers;
}

std::optional<QColor> presetColor(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    static const QHash<QString, QRgb> colours = {{u"ocean"_s, 0xFF2563EB},
                                                 {u"aqua"_s, 0xFF0891B2},
                                                 {u"mint"_s, 0xFF16A34A},
                                                 {u"sunrise"_s, 0xFFD97706},
                                                 {u"coral"_s, 0xFFE0523F},
                                                 {u"slate"_s, 0xFF737373}};
    const auto found = colours.constFind(value.get<QString>());
    if (found == colours.constEnd())
        return std::nullopt;
    return QColor::fromRgba(*found);
}

const QStringList &iconPresets()
{
    static const QStringList names = {u"sparkles"_s,
                                      u"presentation"_s,
                                      u"workflow"_s,
                                      u"shield-check"_s,
                                      u"wand-sparkles"_s,
                                      u"clapperboard"_s,
                                      u"chart-candlestick"_s,
                                      u"box"_s,
                                      u"database"_s,
                                      u"bot"_s,
                                      u"code-2"_s,
                                      u"image"_s};
    return names;
}

std::optional<QString> presetIcon(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString name = value.get<QString>();
    if (!iconPresets().contains(name))
        return std::nullopt;
    return name;
}

// Only the text is lower-cased, so a word with a capital letter can never match. Words match
// inside longer ones: "art" is found in "Smart Home". An empty list gives false.
bool containsAny(const QString &text, const QStringList &words)
{
    const QString lower = text.toLower();
    for (const QString &word : words) {
        if (lower.contains(word))
            return true;
    }
    return false;
}

Preset artworkPreset(const MarketplaceApp &app)
{
    const QString text = app.slug + u' ' + app.displayName + u' ' + app.category;
    // Used when no rule matches; it is the sparkles icon on the colour that presetColor calls
    // "ocean".
    Preset preset{u"sparkles"_s, QColor::fromRgba(0xFF2563EB)};
    for (const Rule &rule : rules()) {
        if (containsAny(text, rule.words)) {
            preset = {rule.icon, QColor::fromRgba(rule.color)};
            break;
        }
    }
    const Json &metadata = app.metadata;
    const Json none;
    // Returns a reference to avoid copying the entry; none is declared outside the lambda so that
    // the reference stays valid. Metadata that is not an object, or lacks the key, yields none,
    // which leaves the preset unchanged.
    auto entry = [&metadata, &none](const char *key) -> const Json & {
        if (!metadata.is_object())
            return none;
        const auto found = metadata.find(key);
        return found == metadata.end() ? none : *found;
    };
    return preset.copyWith(presetColor(entry("card_color_preset")),
                           presetIcon(entry("icon_preset")));
}

// A fee exists only for a private app whose reinstall is not free. NaN, infinity, zero and
// negative prices all count as no fee, so the badge shows a positive finite number.
std::optional<double> setupFeeCredits(const MarketplaceApp &app)
{
    if (!app.privateApp || app.privateApp->reinstallFree)
        return std::nullopt;
    const std::optional<double> price = app.privateApp->activationPriceCredits;
    if (!price || !std::isfinite(*price) || *price <= 0)
        return std::nullopt;
    return price;
}

} // namespace MarketplaceArtworkRules
