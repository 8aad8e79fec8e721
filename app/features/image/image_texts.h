#pragma once

#include "core/strings/area_texts.h"

// Image generation: its texts (image_texts.inc), in the language of the nearest AppStringsScope.
class ImageTexts : public AreaTexts<ImageTexts>
{
public:
    using AreaTexts::AreaTexts;

    QString generateImagesLabel() const;
    QString generationFailedMessage() const;
    QString stillGeneratingMessage() const;
    QString connectionTimedOutMessage() const;
    QString cannotConnectMessage() const;
    // "Look 1" for number 1.
    QString lookLabel(qint64 number) const;
    QString refineLookLabel() const;
    QString refineDirectionsHint() const;
    QString cancelLabel() const;
    QString variantReadyMessage() const;
    QString templateRestoreFailedMessage() const;
};
