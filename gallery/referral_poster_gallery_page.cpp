/*
 * Renders a referral poster three times and shows the pictures in a row under their captions: the
 * default design with an offer, the same design without one, and a design read from a fixture. For
 * each poster the design yields its asset addresses, the assets are decoded from local bytes, and
 * data, design and assets are drawn into an image that a label shows scaled down. Nothing is
 * fetched over the network, so an asset with a remote address stays missing.
 */
#include "gallery_registry.h"

#include "features/referral/poster/default_referral_poster_design.h"
#include "features/referral/poster/referral_poster_assets.h"
#include "features/referral/poster/referral_poster_data_uri.h"
#include "features/referral/poster/referral_poster_design.h"
#include "features/referral/poster/referral_poster_export.h"
#include "features/referral/poster/referral_poster_export_data.h"
#include "features/referral/texts/referral_texts.h"

#include "core/json.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/app_viewport.h"
#include "support/test_paths.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// The width in logical pixels, shared by captions and posters so that each caption wraps within
// its own poster's width.
constexpr int kShownWidth = 270;

// The design the development service publishes, read from its fixture.
ReferralPosterDesign devServiceDesign()
{
    QFile file(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES) + u"/referral/poster_design.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return defaultReferralPosterDesign();
    const std::optional<Json> routes = parseJson(file.readAll());
    // The array check has to come before the first element is read. A missing file, unreadable
    // JSON, an empty list and a route without a design all end in the default design, so the page
    // still shows three posters.
    if (!routes || !routes->is_array() || routes->empty())
        return defaultReferralPosterDesign();
    const Json *design = JsonRead::find(JsonRead::object((*routes)[0], "body"), "design");
    return design != nullptr ? ReferralPosterDesign::fromJson(*design)
                             : defaultReferralPosterDesign();
}

// What a gallery can load without a server: the brand mark and data URIs. Other assets (the
// development service's background image) stay missing, as a failed download would.
ReferralPosterAssets localAssets(const ReferralPosterDesign &design)
{
    ReferralPosterAssets::Bytes bytes;
    for (const QString &url :
         ReferralPosterAssets::urls(design.elements, design.background.imageUrl)) {
        // An address takes one of three ways: the brand mark is read from the resources, one that
        // starts with "data:" is decoded in place, and any other gets an explicit empty entry. If
        // the mark cannot be opened, it gets no entry at all.
        if (url == ReferralPosterAssets::kBrandIconUrl) {
            QFile mark(u":/assets/brand/logo.svg"_s);
            if (mark.open(QIODevice::ReadOnly))
                bytes[url] = mark.readAll();
        } else if (url.startsWith(u"data:")) {
            bytes[url] = decodeReferralPosterDataUri(url);
        } else {
            bytes[url] = std::nullopt;
        }
    }
    return ReferralPosterAssets::decode(std::move(bytes));
}

QLabel *posterLabel(const ReferralPosterExportData &data, const ReferralPosterDesign &design)
{
    const QImage poster = renderReferralPosterImage(data, design, localAssets(design));
    const qreal ratio = 2.0;
    // The image is scaled to 270 * 2 = 540 pixels and then marked with ratio 2, so the label lays
    // it out 270 wide and it stays sharp on a high-density screen. Without the ratio it would take
    // twice the width.
    QImage shown = poster.scaledToWidth(int(kShownWidth * ratio), Qt::SmoothTransformation);
    shown.setDevicePixelRatio(ratio);
    auto *label = new QLabel;
    label->setPixmap(QPixmap::fromImage(shown));
    return label;
}

QWidget *buildPage(QWidget *parent)
{
    const bool chinese = strings(parent).isChinese();
    const ReferralTexts texts(strings(parent));
    ReferralPosterExportData data;
    data.referralUrl = u"https://kestrin.example/r/DEMO-42?ref=poster"_s;
    data.language = chinese ? u"zh"_s : u"en"_s;
    data.copy.eyebrow = texts.posterEyebrow();
    data.copy.headline = texts.posterHeadline();
    data.copy.offerLabel = texts.posterOfferLabel();
    data.copy.offerValue = u"20%"_s;
    data.copy.description = texts.posterDescription();
    data.copy.callToAction = texts.posterCallToAction();
    data.copy.scanHint = texts.posterScanHint();
    // Copied once all fields are set, so the two posters differ in the offer value alone; the
    // offer label stays filled in.
    ReferralPosterExportData noOffer = data;
    noOffer.copy.offerValue.clear();

    auto *content = new QWidget;
    auto *layout = new QGridLayout(content);
    layout->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl);
    layout->setHorizontalSpacing(kPaddingXl);
    layout->setVerticalSpacing(kPaddingS);
    const struct
    {
        QString caption;
        // A reference is enough because data and noOffer live in buildPage until the loop has
        // ended. The design is held by value, since it comes from a function's temporary result.
        const ReferralPosterExportData &data;
        ReferralPosterDesign design;
    } posters[] = {
        {chinese ? u"默认设计，有优惠"_s : u"Default design, with an offer"_s,
         data,
         defaultReferralPosterDesign()},
        {chinese ? u"默认设计，无优惠"_s : u"Default design, no offer"_s,
         noOffer,
         defaultReferralPosterDesign()},
        {chinese ? u"开发服务的设计（背景图需服务）"_s
                 : u"Development service design (background needs the service)"_s,
         data,
         devServiceDesign()},
    };
    int column = 0;
    for (const auto &poster : posters) {
        auto *caption = new QLabel(poster.caption, content);
        caption->setProperty("tone", u"muted"_s);
        caption->setWordWrap(true);
        caption->setFixedWidth(kShownWidth);
        // Captions fill row 0 and posters row 1, so the third sample lands at (0, 2) and (1, 2).
        layout->addWidget(caption, 0, column);
        layout->addWidget(posterLabel(poster.data, poster.design), 1, column);
        ++column;
    }
    return new AppViewport(content, parent);
}

const bool kRegistered = registerGalleryPage(u"referral-poster"_s, buildPage);

} // namespace
