/*
 * Turns the images a design refers to into decoded assets in three steps. The URLs are gathered
 * without duplicates, load fetches their bytes concurrently, and decode turns those bytes into an
 * object that find searches by the same URL. A failed load or decode costs only the asset
 * concerned: its URL stays in the map with nothing behind it, so callers must check what find
 * returns.
 */
#include "features/referral/poster/referral_poster_assets.h"

#include "features/referral/poster/referral_poster_design.h"

#include "core/debug_printer.h"

#include <QSet>

#include <exception>
#include <vector>

using namespace Qt::StringLiterals;

const QString ReferralPosterAssets::kBrandIconUrl = u"/brand/icon.svg"_s;

namespace {

// Takes both arguments by value, because the coroutine frame must own them while it is suspended.
QCoro::Task<std::optional<QByteArray>> loadOne(ReferralPosterAssetLoader loader, QString url)
{
    try {
        QCoro::Task<std::optional<QByteArray>> load = loader(url);
        std::optional<QByteArray> bytes = co_await std::move(load);
        if (bytes && !bytes->isEmpty())
            co_return bytes;
    } catch (const std::exception &error) {
        // The poster draws without this asset.
        debugPrint(u"[referral] poster asset unavailable: "_s + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

} // namespace

QStringList ReferralPosterAssets::urls(const QList<ReferralPosterElement> &elements,
                                       const QString &backgroundImageUrl)
{
    QStringList ordered;
    QSet<QString> seen;
    const auto add = [&ordered, &seen](const QString &url) {
        if (!url.isEmpty() && !seen.contains(url)) {
            seen.insert(url);
            ordered.append(url);
        }
    };
    add(backgroundImageUrl);
    for (const ReferralPosterElement &element : elements) {
        if (element.type == u"image")
            add(element.assetUrl);
    }
    // Looked up once, since each QR icon that is not custom turns to the same logo.
    const QString logo = logoUrl(elements);
    for (const ReferralPosterElement &element : elements) {
        if (element.type == u"qr" && element.qr.iconEnabled)
            add(iconUrl(element, logo));
    }
    return ordered;
}

QString ReferralPosterAssets::logoUrl(const QList<ReferralPosterElement> &elements)
{
    for (const ReferralPosterElement &element : elements) {
        if (element.role == u"logo" && !element.assetUrl.isEmpty())
            return element.assetUrl;
    }
    return {};
}

QString ReferralPosterAssets::iconUrl(const ReferralPosterElement &qrElement,
                                      const QString &logoUrl)
{
    // May be empty; urls then skips it instead of turning to the logo.
    if (qrElement.qr.iconSource == u"custom")
        return qrElement.qr.iconUrl;
    return logoUrl.isEmpty() ? kBrandIconUrl : logoUrl;
}

QCoro::Task<ReferralPosterAssets::Bytes>
ReferralPosterAssets::load(const ReferralPosterDesign &design, ReferralPosterAssetLoader loader)
{
    // design is read only here, before the first suspension; what follows works on copies.
    const QStringList wanted = urls(design.elements, design.background.imageUrl);
    // Tasks start when made, so every load is under way before the first is awaited.
    std::vector<QCoro::Task<std::optional<QByteArray>>> loads;
    loads.reserve(wanted.size());
    for (const QString &url : wanted)
        loads.push_back(loadOne(loader, url));
    Bytes bytes;
    // wanted and loads share their index. Awaiting in order costs no extra time, as the later
    // loads progress meanwhile.
    for (qsizetype i = 0; i < wanted.size(); ++i)
        bytes[wanted[i]] = co_await std::move(loads[size_t(i)]);
    co_return bytes;
}

ReferralPosterAssets ReferralPosterAssets::decode(Bytes bytes)
{
    ReferralPosterAssets assets;
    for (auto &[url, data] : bytes) {
        // Declared outside the try block, so a throw leaves it null and the URL still gets its
        // entry below; contains is then true while find gives null.
        std::unique_ptr<ReferralPosterAsset> asset;
        try {
            if (data)
                asset = ReferralPosterAsset::decode(url, *data);
        } catch (const std::exception &error) {
            // Out of memory for one huge asset: the poster draws without it.
            debugPrint(u"[referral] poster asset undecodable: "_s +
                       QString::fromUtf8(error.what()));
        }
        // The encoded bytes go as soon as their asset is decoded.
        data.reset();
        assets.m_assets.emplace(url, std::move(asset));
    }
    return assets;
}

const ReferralPosterAsset *ReferralPosterAssets::find(const QString &url) const
{
    const auto found = m_assets.find(url);
    return found == m_assets.end() ? nullptr : found->second.get();
}
