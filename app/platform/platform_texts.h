#pragma once

#include "core/strings/area_texts.h"

// The texts of the interface toolkit's controls (platform_texts.inc), in the language of the
// nearest AppStringsScope: PlatformTexts::of(widget).checkForUpdatesLabel().
class PlatformTexts : public AreaTexts<PlatformTexts>
{
public:
    using AreaTexts::AreaTexts;

    // Version updates
    QString checkForUpdatesLabel() const;
    QString checkingForUpdatesLabel() const;
    QString noUpdatesAvailable() const;
    QString updateCheckFailed() const;
    QString updateRequiredTitle() const;
    QString updateAvailableTitle() const;
    QString updateRequiredMessage() const;
    QString updateAvailableMessage() const;
    QString updateLinkFailed() const;
    QString updateNotNowLabel() const;
    QString updateNowLabel() const;

    QString areaNotAvailableYet() const;

    QString termsOfServiceLabel() const;
    QString privacyPolicyLabel() const;

    // Select field, history controls, elapsed time and the image picker
    QString selectSearchHint() const;
    QString historyPreviousPageLabel() const;
    QString historyNextPageLabel() const;
    QString collapseHistoryTooltip() const;
    QString expandHistoryTooltip() const;
    QString elapsedHours(qint64 hours) const;
    QString elapsedMinutes(qint64 minutes) const;
    QString chooseImageTitle() const;
    QString imageFilesFilterName() const;

    // Media picker
    QString mediaGalleryTitle() const;
    QString loadMoreLabel() const;

    QString videoCannotBePlayed() const;
    // Pull to refresh
    QString refreshActionLabel() const;
    QString refreshActionDescription() const;
    QString refreshingLabel() const;
};
