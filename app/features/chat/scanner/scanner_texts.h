/*
 * Gives the scanner's status line, failures, labels and details sheet their wording through one
 * getter per text. ObjectScannerState builds a ScannerTexts from its current strings whenever it
 * needs one, so a language change needs no stored text to be replaced.
 */
#pragma once

#include "core/strings/area_texts.h"

// The texts of the object scanner (scanner_texts.inc), in the language of the nearest
// AppStringsScope: ScannerTexts::of(widget).title().
class ScannerTexts : public AreaTexts<ScannerTexts>
{
public:
    using AreaTexts::AreaTexts;

    // Page
    QString title() const;
    QString flashlight() const;
    QString flashlightUnavailable() const;
    QString capturing() const;
    QString automaticCaptureUnavailable() const;
    QString takePhotoManually() const;
    QString tapForDetails() const;
    // Has values to fill in, so its body stands in scanner_texts.cpp instead of coming from a
    // plain table row.
    QString tagAnnouncement(const QString &title, const QString &hint) const;
    // Readiness hints
    QString hintMoreLight() const;
    QString hintReduceGlare() const;
    QString hintScanning() const;
    QString hintAim() const;
    QString hintCaptured() const;
    // Camera and capture failures
    QString cameraAccessDenied() const;
    QString noCamera() const;
    // Also the fallback of failureText() for a value outside the enum.
    QString cameraStartFailed() const;
    QString captureTooLarge() const;
    QString captureFailed() const;
    // Details sheet
    QString recognitionDetails() const;
    QString scanAnother() const;
    QString rowCategory() const;
    QString rowBrand() const;
    QString rowModel() const;
    QString rowColors() const;
    QString rowMaterials() const;
    QString rowVisibleText() const;
    QString rowBarcode() const;
    QString rowCondition() const;
    QString rowPossibleUses() const;
    QString rowUncertain() const;
};
