#pragma once

#include "features/storage/storage_artifact.h"
#include "features/storage/storage_collection.h"
#include "features/storage/storage_layout.h"
#include "features/storage/storage_sort_direction.h"
#include "features/storage/storage_sort_field.h"
#include "features/storage/storage_usage.h"
#include "features/storage/storage_view.h"

#include "core/reporting/content_report_target.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class StorageTexts;

// The small texts and values the storage page's pieces share.
namespace StorageLabels {

// The Lucide glyph of an artifact kind.
char32_t kindGlyph(const QString &kind);
QString sourceLabel(const StorageTexts &texts, const StorageArtifact &artifact);
// The same for a source category; empty counts as no source.
QString sourceLabel(const StorageTexts &texts, const QString &category);
QString viewLabel(const StorageTexts &texts, StorageView view);
QString sortFieldLabel(const StorageTexts &texts, StorageSortField field);
QString sortDirectionLabel(const StorageTexts &texts, StorageSortDirection direction);
QString layoutLabel(const StorageTexts &texts, StorageLayout layout);
// The local date as yyyy-MM-dd; empty for an invalid date.
QString shortDate(const QDateTime &dateTime);
// How a reported artifact is recognised among the hidden content.
ContentReportTarget reportTarget(const StorageArtifact &artifact);
// The text shown for a failure text of the service (a server message or a short code).
QString friendlyError(const StorageTexts &texts, const QString &message);
// The names of the loaded collections the artifact is in, in the order of collections.
QStringList collectionNames(const QList<StorageCollection> &collections,
                            const StorageArtifact &artifact);

// "KIND · 1.2 MB · 2026-01-02", and with the source label before the date when given.
QString metaLine(const StorageArtifact &artifact, const std::optional<QString> &source = {});
// "#tag  #tag  ▣ name", empty when there is neither a tag nor a collection.
QString tagLine(const StorageArtifact &artifact, const QStringList &collectionNames);
// The first present of the card, list and full previews and the playback URL.
std::optional<QString> previewUrl(const StorageArtifact &artifact);
// Whether the thumbnail loads a picture: an image or a video with a URL that has a scheme.
bool hasPictureThumbnail(const StorageArtifact &artifact);

// The bar's value from 0 to 1: the percentage held between 0 and 100, 0 when unlimited.
double usageBarValue(const std::optional<StorageUsage> &usage);
// "<1%", "42%", or "Unlimited" when the usage has no percentage.
QString usagePercentLabel(const StorageTexts &texts, const StorageUsage &usage);

} // namespace StorageLabels
