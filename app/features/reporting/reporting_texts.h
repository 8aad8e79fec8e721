#pragma once

#include "core/strings/area_texts.h"

// The texts of content reporting (reporting_texts.inc), in the language of the nearest
// AppStringsScope: ReportingTexts::of(widget).reportContentTitle().
class ReportingTexts : public AreaTexts<ReportingTexts>
{
public:
    using AreaTexts::AreaTexts;

    // The report flow, its dialog and the report button
    QString reportContentTitle() const;
    QString reportContentDescription() const;
    QString reportDetailsLabel() const;
    QString reportSubmitFailed() const;
    QString reportCancelLabel() const;
    QString reportSubmitLabel() const;
    QString reportSubmitted() const;

    // Report reasons
    QString reportReasonSexualContent() const;
    QString reportReasonHateOrHarassment() const;
    QString reportReasonViolenceOrDangerous() const;
    QString reportReasonSelfHarm() const;
    QString reportReasonMisinformationOrScam() const;
    QString reportReasonPrivacyOrPersonalData() const;
    QString reportReasonOther() const;
};
