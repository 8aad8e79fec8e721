#pragma once

#include "features/referral/poster/referral_poster_asset.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

struct ReferralPosterDesign;
struct ReferralPosterElement;

// Any function from an asset URL to its bytes, nothing, or a thrown failure;
// ReferralPosterService::loadAssetBytes is the one the page passes.
using ReferralPosterAssetLoader =
    std::function<QCoro::Task<std::optional<QByteArray>>(QString url)>;

// The decoded assets of one export, by URL; an URL whose load or decoding failed maps to
// nothing. Destroying the map releases every asset.
class ReferralPosterAssets
{
public:
    // The application's own logo, for a QR icon when the design has no logo element.
    static const QString kBrandIconUrl;

    // The URLs a design draws, each once, in order: the background image, the image elements'
    // assets, then the icons of QR elements that show one. Visibility plays no part.
    static QStringList urls(const QList<ReferralPosterElement> &elements,
                            const QString &backgroundImageUrl);
    // The asset of the first element with the role "logo" and an asset; empty when none.
    static QString logoUrl(const QList<ReferralPosterElement> &elements);
    // A QR element's icon: its own for "custom", else logoUrl, else kBrandIconUrl.
    static QString iconUrl(const ReferralPosterElement &qrElement, const QString &logoUrl);

    // Every URL of the design loaded at once and awaited; a failure or empty bytes leave that
    // URL without bytes and do not touch the others.
    using Bytes = std::map<QString, std::optional<QByteArray>>;
    static QCoro::Task<Bytes> load(const ReferralPosterDesign &design,
                                   ReferralPosterAssetLoader loader);
    // Decodes what was loaded, consuming the bytes; undecodable ones map to nothing.
    static ReferralPosterAssets decode(Bytes bytes);

    // Null for a URL that is missing or failed.
    const ReferralPosterAsset *find(const QString &url) const;
    bool contains(const QString &url) const { return m_assets.count(url) > 0; }
    qsizetype size() const { return qsizetype(m_assets.size()); }

private:
    std::map<QString, std::unique_ptr<ReferralPosterAsset>> m_assets;
};
