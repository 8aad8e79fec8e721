#pragma once

#include "features/referral/poster/referral_poster_assets.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
struct ReferralPosterDesign;
struct ReferralPosterExportData;

// Asks where to save a poster, proposing suggestedName; nothing when the user cancels.
using ReferralPosterSaveLocation =
    std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)>;

// The awaited save dialog over context's window, offering one type, PNG; the desktop's own
// dialog unless nativeDialog is off (tests drive Qt's).
ReferralPosterSaveLocation referralPosterSaveDialog(QWidget *context, bool nativeDialog = true);

// Renders the design at exactly its width × height with data's link, texts and language, and
// encodes it as PNG. Assets load at once through loader, each URL once; painting and encoding
// run on a worker thread and are awaited. Throws ReferralPosterException when the poster
// cannot be painted or encoded.
QCoro::Task<QByteArray> generateReferralPosterPng(ReferralPosterExportData data,
                                                  ReferralPosterAssetLoader loader,
                                                  ReferralPosterDesign design);

// Renders first, then asks for a location with the cleaned file name and writes the PNG
// there atomically. The path written, or nothing (and nothing written) when the user cancels.
// Rendering and writing failures are thrown.
QCoro::Task<std::optional<QString>> saveReferralPosterPng(ReferralPosterExportData data,
                                                          ReferralPosterAssetLoader loader,
                                                          ReferralPosterDesign design,
                                                          ReferralPosterSaveLocation location);

// Runs of path and reserved characters and of white space become one "-", no "-" at either
// end, "referral-poster.png" when nothing is left, and ".png" unless it already ends so.
QString safeReferralPosterFilename(const QString &name);

// The synchronous core of generateReferralPosterPng, on the calling thread (any thread).
QImage renderReferralPosterImage(const ReferralPosterExportData &data,
                                 const ReferralPosterDesign &design,
                                 const ReferralPosterAssets &assets);
QByteArray encodeReferralPosterPng(const QImage &image);
