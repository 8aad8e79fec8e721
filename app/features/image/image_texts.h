/*
 * Declares one getter for each text of the image area. A getter returns a plain QString in the
 * language of its ImageTexts object, so a widget that keeps the text must ask again when the
 * language changes, as ImageAdvancedParameters does by rebuilding. An object is made either from
 * given strings, as ImageModule does for its area title, or with of() from a widget.
 */
#pragma once

#include "core/strings/area_texts.h"

// Image generation: its texts (image_texts.inc), in the language of the nearest AppStringsScope.
class ImageTexts : public AreaTexts<ImageTexts>
{
public:
    using AreaTexts::AreaTexts;

    // The getters without arguments are defined by the macro expansion in image_texts.cpp. Name
    // and table row must match, so adding, renaming or removing one means changing both places.
    // This one is also the title under which ImageModule registers its area.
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
    QString previewTitle() const;
    QString reportImageLabel() const;
    QString saveImageLabel() const;
    QString imageSavedMessage() const;
    QString imageSaveFailedMessage() const;
    QString hiddenImageMessage() const;
    QString reportImageDescription() const;
    QString closePreviewLabel() const;
    QString chooseImageFileMessage() const;
    QString imageTooLargeMessage() const;
    QString closeLabel() const;
    QString customColorLabel() const;
    QString saveLabel() const;
    QString productColorLabel() const;
    QString tooManyProductsMessage() const;
    QString reshootSceneTitle() const;
    QString variationTypeTitle() const;
    QString assetTypeTitle() const;
    QString stylePresetTitle() const;
    QString brandNameLabel() const;
    QString sloganLabel() const;
    QString colorPaletteLabel() const;
    QString backgroundLabel() const;
    QString detailLevelLabel() const;
    QString safeAreaLabel() const;
    QString brandColorsTitle() const;
    QString brandStyleTitle() const;
    // The text of the button that folds the advanced parameters in and out. It is set on each
    // rebuild of that widget, not just once.
    QString advancedSettingsTitle() const;
    QString artworkApplicationLabel() const;
    QString artworkPlacementLabel() const;
    QString sceneLabel() const;
    QString productBaseColorLabel() const;
    QString productTypeLabel() const;
    QString apparelTypeLabel() const;
    QString makeupLabel() const;
    QString modelSourceTitle() const;
    QString modelTitle() const;
    QString lightingTitle() const;
    QString imageCountTitle() const;
    QString modelReferenceTitle() const;
    QString removeReferenceLabel() const;
    QString uploadReferenceLabel() const;
    QString chooseFromGalleryLabel() const;
    QString outputRatioTitle() const;
    QString iconPreviewTitle() const;
    QString exportIconLabel() const;
    QString imageStudioTitle() const;
    QString viewAllLabel() const;
    QString createHeading() const;
    QString introText() const;
    QString readOnlyNotice() const;
    QString referenceImagesTitle() const;
    QString optionalLabel() const;
    QString referencesAnalyzedNote() const;
    QString creativeDirectionLabel() const;
    QString imageModelLabel() const;
    QString noCompatibleModelNotice() const;
    QString resetLabel() const;
    QString generateLabel() const;
    QString generatingLabel() const;
    QString generatedImagesTitle() const;
    QString completedLabel() const;
    QString failedLabel() const;
    QString runningLabel() const;
    QString retryFailedLabel() const;
    QString createVariantLabel() const;
    QString deleteImageLabel() const;
    QString deleteImageQuestion() const;
    QString recentImagesTitle() const;
    QString searchGalleryHint() const;
    QString sourceAllLabel() const;
    QString sourceGeneratedLabel() const;
    QString sourceUploadedLabel() const;
    QString noImagesYet() const;
    QString moreActionsLabel() const;
    QString useAsReferenceLabel() const;
    QString useTemplateLabel() const;
    QString layoutComfortableLabel() const;
    QString layoutCompactLabel() const;
    QString layoutListLabel() const;
    // "Product (2/6)" for 2 chosen.
    QString productSectionTitle(qint64 chosen) const;
};
