#pragma once

#include "features/studio/shared/studio_canvas_template.h"

#include <QDateTime>
#include <QString>

#include <optional>

class AppStrings;

// The labels of the studio home's cards and dialogs, in the language of strings.
namespace StudioCreationLabels {

// "Recently updated" without a time; "Updated just now" under a minute; the short date for a
// time ahead of now or a day old and older; else the whole hours, between 1 and 23.
QString updatedLabel(const AppStrings &strings,
                     const std::optional<QDateTime> &updatedAt,
                     const QDateTime &now);
QString projectStageLabel(const AppStrings &strings, const QString &stageKey);
QString canvasTemplateTitle(const AppStrings &strings, StudioCanvasTemplate canvasTemplate);
QString canvasTemplateDefaultName(const AppStrings &strings, StudioCanvasTemplate canvasTemplate);
QString canvasTemplateDescription(const AppStrings &strings, StudioCanvasTemplate canvasTemplate);

} // namespace StudioCreationLabels
