/*
 * Chooses between the vector and the raster decoder for one asset, going by its URL first and its
 * leading bytes second.
 */
#include "features/referral/poster/referral_poster_asset.h"

#include "features/referral/poster/referral_raster_poster_asset.h"
#include "features/referral/poster/referral_vector_poster_asset.h"

namespace {

constexpr qsizetype kSvgSniffBytes = 200;

} // namespace

bool ReferralPosterAsset::isSvg(const QString &url, const QByteArray &bytes)
{
    const QString lower = url.toLower();
    if (lower.contains(u"image/svg+xml") || lower.endsWith(u".svg"))
        return true;
    // Matches only a lower-case "<svg" that ends within the window, so one starting after offset
    // 196 counts as raster.
    return bytes.left(kSvgSniffBytes).contains("<svg");
}

std::unique_ptr<ReferralPosterAsset> ReferralPosterAsset::decode(const QString &url,
                                                                 const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    if (isSvg(url, bytes))
        return ReferralVectorPosterAsset::decode(bytes);
    return ReferralRasterPosterAsset::decode(bytes);
}
