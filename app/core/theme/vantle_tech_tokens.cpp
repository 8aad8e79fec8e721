/*
 * Builds the fixed light, dark and fallback sets of extra theme colours and blends between sets.
 * The three factories list raw primitives that fromRgb() turns into QColors, and lerp() mixes two
 * sets entry by entry. Entries are known by position alone, so their order must agree across the
 * sets and with the accessors.
 */
#include "core/theme/vantle_tech_tokens.h"

#include "core/theme/vantle_tokens.h"

using namespace VantlePrimitive;

namespace {

VantleTechTokens fromRgb(const std::array<QRgb, VantleTechTokens::kCount> &values)
{
    VantleTechTokens::Colors colors;
    // fromRgba keeps the alpha byte; the plain QColor(QRgb) constructor would turn kTransparent
    // into opaque black.
    for (int i = 0; i < VantleTechTokens::kCount; ++i)
        colors[i] = QColor::fromRgba(values[i]);
    return VantleTechTokens(colors);
}

// Works on float channels, alpha included, so steps are not rounded to 8 bits here. t is not
// clamped; callers keep it within 0 to 1.
QColor mix(const QColor &a, const QColor &b, qreal t)
{
    const auto channel = [t](float from, float to) {
        return from + (to - from) * float(t);
    };
    return QColor::fromRgbF(channel(a.redF(), b.redF()),
                            channel(a.greenF(), b.greenF()),
                            channel(a.blueF(), b.blueF()),
                            channel(a.alphaF(), b.alphaF()));
}

} // namespace

VantleTechTokens VantleTechTokens::light()
{
    // pageBackground() reads entry 0, panelFill() entry 3 and panelBorder() entry 5, here kWhite,
    // kWhite and kNeutral200.
    return fromRgb({kWhite,
                    kWhite,
                    kWhite,
                    kWhite,
                    kWhite,
                    kNeutral200,
                    kTransparent,
                    kTransparent,
                    kNeutral500,
                    kNeutral500});
}

VantleTechTokens VantleTechTokens::dark()
{
    return fromRgb({kNeutral950,
                    kNeutral950,
                    kNeutral950,
                    kNeutral860,
                    kNeutral820,
                    kNeutral750,
                    kTransparent,
                    kTransparent,
                    kNeutral300,
                    kNeutral500});
}

VantleTechTokens VantleTechTokens::fallback()
{
    // Differs from dark() in entries 3, 4, 5 and 8.
    return fromRgb({kNeutral950,
                    kNeutral950,
                    kNeutral950,
                    kNeutral870,
                    kNeutral840,
                    kNeutral720,
                    kTransparent,
                    kTransparent,
                    kNeutral500,
                    kNeutral500});
}

VantleTechTokens VantleTechTokens::lerp(const VantleThemeExtension *other, qreal t) const
{
    // dynamic_cast gives null both for a null other and for another kind of extension, so one test
    // covers both.
    const auto *tokens = dynamic_cast<const VantleTechTokens *>(other);
    if (!tokens)
        return *this;
    Colors colors;
    for (int i = 0; i < kCount; ++i)
        colors[i] = mix(m_colors[i], tokens->m_colors[i], t);
    return VantleTechTokens(colors);
}
