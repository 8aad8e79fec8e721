#pragma once

#include "features/referral/poster/referral_poster_content.h"
#include "features/referral/poster/referral_poster_offer_settings.h"
#include "features/referral/poster/referral_poster_qr_settings.h"

#include "core/json.h"

#include <QString>
#include <QStringView>

struct ReferralPosterCopy;

// One positioned element of a poster: a text, an image, the offer badge or the QR code. The
// member defaults are those of the custom text element (fallback()), less its id and content.
struct ReferralPosterElement
{
    QString id;
    QString type = QStringLiteral("text");
    QString role = QStringLiteral("custom");
    // Left and top edges, in canvas pixels.
    double x = 0;
    double y = 0;
    double width = 320;
    double height = 100;
    // Degrees clockwise about the centre.
    double rotation = 0;
    bool visible = true;
    QString visibilityCondition = QStringLiteral("always");
    double opacity = 1;
    ReferralPosterContent content;
    QString assetUrl;
    QString objectFit = QStringLiteral("contain");
    QString fontFamily = QStringLiteral("sans");
    double fontSize = 40;
    double fontWeight = 700;
    // A multiple of the font size.
    double lineHeight = 1.2;
    double letterSpacing = 0;
    QString textAlign = QStringLiteral("left");
    QString color = QStringLiteral("#ffffff");
    QString textFillMode = QStringLiteral("solid");
    QString textGradientFrom = QStringLiteral("#ffffff");
    QString textGradientTo = QStringLiteral("#c084fc");
    double textGradientAngle = 0;
    // The offer label's colour.
    QString secondaryColor = QStringLiteral("#d8d7f2");
    QString backgroundColor = QStringLiteral("#ffffff");
    // 0: no box fill.
    double backgroundOpacity = 0;
    QString borderColor = QStringLiteral("#ffffff");
    // 0: no border.
    double borderWidth = 0;
    double borderRadius = 0;
    double padding = 0;
    QString accentColor = QStringLiteral("#fde047");
    ReferralPosterOfferSettings offer;
    ReferralPosterQrSettings qr;

    // Every key read with fallback's value as its fallback, positions and sizes bounded by the
    // canvas; index names an element left without a usable id.
    static ReferralPosterElement fromJson(const Json &json,
                                          const ReferralPosterElement &fallback,
                                          int index,
                                          int canvasWidth,
                                          int canvasHeight);
    // The custom text element, "element-" and index.
    static ReferralPosterElement fallback(int index);
    Json toJson() const;

    // Visible, not transparent, and its offer condition holds for copy.
    bool isDisplayed(const ReferralPosterCopy &copy) const;
    // The content in language ("zh" or "en"; English otherwise) with its placeholders filled
    // in from copy and url, in one pass.
    QString
    resolvedContent(const ReferralPosterCopy &copy, QStringView language, const QString &url) const;

    bool operator==(const ReferralPosterElement &) const = default;
};
