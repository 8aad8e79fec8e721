/*
 * Turns the data behind cards and dialogs into display texts. Each function builds a StudioTexts
 * from the strings it is given and keeps no state, so a language change shows only when the caller
 * asks again. Values without a case of their own fall through to a default text.
 */
#include "features/studio/studio_creation_labels.h"

#include "features/studio/texts/studio_texts.h"

#include "core/strings/app_strings.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace StudioCreationLabels {

QString updatedLabel(const AppStrings &strings,
                     const std::optional<QDateTime> &updatedAt,
                     const QDateTime &now)
{
    const StudioTexts texts(strings);
    if (!updatedAt || !updatedAt->isValid())
        return texts.recentlyUpdated();
    // Positive for a time in the past, negative for one ahead of now.
    const qint64 seconds = updatedAt->secsTo(now);
    if (seconds >= 0 && seconds < 60)
        return texts.updatedJustNow();
    // Whole hours, rounded down: 5400 seconds give 1, and 86400 give 24, which selects the date
    // below.
    const qint64 hours = seconds / 3600;
    if (seconds < 0 || hours >= 24) {
        // The locale follows the app's language, not the system's, so the date matches the
        // surrounding texts.
        const QLocale locale = strings.isChinese()
                                   ? QLocale(QLocale::Chinese, QLocale::China)
                                   : QLocale(QLocale::English, QLocale::UnitedStates);
        return locale.toString(updatedAt->toLocalTime().date(), QLocale::ShortFormat);
    }
    // From 60 to 3599 seconds hours is 0, and the clamp raises it to 1. The checks above already
    // keep it under 24.
    return strings.studioHoursAgo(std::clamp<qint64>(hours, 1, 23));
}

QString projectStageLabel(const AppStrings &strings, const QString &stageKey)
{
    const StudioTexts texts(strings);
    if (stageKey == u"assets"_s)
        return texts.stageAssets();
    if (stageKey == u"storyboard"_s)
        return texts.stageStoryboard();
    if (stageKey == u"film"_s)
        return texts.stageFilm();
    // An unknown or empty key also ends up here.
    return texts.stageScript();
}

QString canvasTemplateTitle(const AppStrings &strings, StudioCanvasTemplate canvasTemplate)
{
    const StudioTexts texts(strings);
    switch (canvasTemplate) {
    case StudioCanvasTemplate::videoRecreation:
        return texts.videoRecreationCanvasTitle();
    case StudioCanvasTemplate::storyProject:
        return texts.storyProjectCanvasTitle();
    case StudioCanvasTemplate::blank:
        // Leaves the switch for the shared return, which also covers a value outside the
        // enumerators.
        break;
    }
    return texts.blankCanvasTitle();
}

QString canvasTemplateDefaultName(const AppStrings &strings, StudioCanvasTemplate canvasTemplate)
{
    const StudioTexts texts(strings);
    switch (canvasTemplate) {
    case StudioCanvasTemplate::videoRecreation:
        return texts.videoRecreationCanvasName();
    case StudioCanvasTemplate::storyProject:
        return texts.storyProjectCanvasName();
    case StudioCanvasTemplate::blank:
        break;
    }
    return texts.blankCanvasName();
}

QString canvasTemplateDescription(const AppStrings &strings, StudioCanvasTemplate canvasTemplate)
{
    const StudioTexts texts(strings);
    switch (canvasTemplate) {
    case StudioCanvasTemplate::videoRecreation:
        return texts.videoRecreationCanvasDescription();
    case StudioCanvasTemplate::storyProject:
        return texts.storyProjectCanvasDescription();
    case StudioCanvasTemplate::blank:
        break;
    }
    return texts.blankCanvasDescription();
}

} // namespace StudioCreationLabels
