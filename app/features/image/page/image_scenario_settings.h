#pragma once

#include "features/image/uploaded_reference_image.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace ImageStudio {

// The creative settings of the scenario controls, at the values a new page and a reset give
// them. A value: the state replaces it whole, so views may compare by identity.
struct ImageScenarioSettings
{
    QString merchBrandName;
    QString merchSlogan;
    QString iconBrandName;
    // Images per job, 1 to 4.
    qint64 count = 1;
    QString reshootScene = QStringLiteral("all_white");
    QStringList variationTypes{QStringLiteral("lighting")};
    QString iconAssetType = QStringLiteral("app_icon");
    QString iconStyle = QStringLiteral("gradient_glyph");
    QString iconPalette = QStringLiteral("auto");
    // "#" and six upper-case hexadecimal digits.
    QStringList iconColors;
    QString iconBackground = QStringLiteral("solid");
    QString iconDetail = QStringLiteral("balanced");
    QString iconSafeArea = QStringLiteral("standard");
    // In choice order, 1 to 6.
    QStringList merchProducts{QStringLiteral("t_shirt")};
    QMap<QString, QString> merchProductColors;
    QStringList merchBrandColors;
    QString merchStyle = QStringLiteral("minimal");
    QString merchApplication = QStringLiteral("auto");
    QString merchPlacement = QStringLiteral("auto");
    QString merchScene = QStringLiteral("studio");
    QString merchBaseColor = QStringLiteral("auto");
    QString stylingProductCategory = QStringLiteral("bag");
    QString stylingApparelKind = QStringLiteral("top");
    QString stylingMakeup = QStringLiteral("auto");
    // "smart", "catalog" or "reference".
    QString stylingModelSource = QStringLiteral("smart");
    QString stylingModelPresetId = QStringLiteral("look_01");
    std::optional<UploadedReferenceImage> stylingModelReference;
    // "idle", "checking", "supported_adult", "unsupported" or "unable_to_verify".
    QString stylingModelAssessment = QStringLiteral("idle");
    // Never empty.
    QStringList stylingScenes{QStringLiteral("warm_studio")};
    QStringList stylingLightings{QStringLiteral("auto")};
    // Looks per styling batch, 1 to 4.
    qint64 stylingLookCount = 4;

    bool operator==(const ImageScenarioSettings &) const = default;
};

} // namespace ImageStudio
