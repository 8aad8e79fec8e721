#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <optional>

// The option keys a restored template or look may carry, with the value each setting falls
// back to when the key is not recognised.
namespace ImageStudio::ImageOptionKeys {

const QStringList &iconAssetTypes();
// The styles of one asset type; those of "app_icon" for any other text.
const QStringList &iconStylesOf(const QString &assetType);
const QStringList &paletteModes();
const QStringList &iconDetails();
const QStringList &iconSafeAreas();
const QStringList &reshootScenes();
const QStringList &variationTypes();
const QStringList &merchProducts();
const QStringList &merchStyles();
const QStringList &merchApplications();
const QStringList &merchPlacements();
const QStringList &merchScenes();
const QStringList &merchBaseColors();
const QStringList &stylingProductTypes();
const QStringList &stylingApparelKinds();
const QStringList &stylingMakeups();
const QStringList &stylingModelSources();
const QStringList &stylingModelPresets();
const QStringList &stylingScenes();
const QStringList &stylingLightings();

// The text of value when it is one of keys, else none.
std::optional<QString> recognised(const Json &value, const QStringList &keys);
// The text of value when it is one of keys, else fallback.
QString recognisedOr(const Json &value, const QStringList &keys, const QString &fallback);
// "#" and six hexadecimal digits, in upper case; none for anything else.
std::optional<QString> hexColor(const Json &value);
// The valid colours of a list, without repeats (the first wins), at most 5.
QStringList hexColors(const Json &value);

} // namespace ImageStudio::ImageOptionKeys
