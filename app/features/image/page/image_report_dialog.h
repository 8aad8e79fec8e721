#pragma once

#include "core/reporting/content_report_target.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class ImageService;
class QWidget;

namespace ImageStudio {

// What a studio image is reported as: by its storage key when it has one, else by its URL
// (isStorageKey false).
ContentReportTarget imageReportTarget(const QString &value, bool isStorageKey);

// The image's own report dialog: one report id for as long as it is open, the reason and
// details sent with ImageService::reportImage. True once a report went through; none when
// the dialog was cancelled.
QCoro::Task<std::optional<bool>>
showImageReportDialog(QWidget *context, ImageService &images, QString storageKey);

} // namespace ImageStudio
