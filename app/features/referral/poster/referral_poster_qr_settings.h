#pragma once

#include "core/json.h"

#include <QString>

// How a QR element draws its code, its plate and the icon in its centre.
struct ReferralPosterQrSettings
{
    QString moduleStyle = QStringLiteral("square");
    QString eyeStyle = QStringLiteral("square");
    QString errorCorrectionLevel = QStringLiteral("H");
    // The quiet zone in 45ths of the code's side.
    double margin = 3;
    QString foregroundColor = QStringLiteral("#111827");
    QString eyeColor = QStringLiteral("#111827");
    QString backgroundColor = QStringLiteral("#ffffff");
    double backgroundOpacity = 1;
    bool iconEnabled = true;
    QString iconSource = QStringLiteral("brand");
    QString iconUrl;
    // A fraction of the code's side.
    double iconSize = 0.2;
    QString iconBackgroundColor = QStringLiteral("#ffffff");
    double iconBackgroundOpacity = 1;
    double iconPadding = 10;
    // A fraction of the icon's width.
    double iconRadius = 0.22;
    bool shadow = true;

    // Each key missing or invalid keeps the fallback's value.
    static ReferralPosterQrSettings fromJson(const Json &json,
                                             const ReferralPosterQrSettings &fallback);
    Json toJson() const;

    bool operator==(const ReferralPosterQrSettings &) const = default;
};
