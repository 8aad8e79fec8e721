/*
 * Declares one getter for each studio text. The getters without parameters get their bodies from
 * the table rows expanded in studio_texts.cpp, so a getter and its row must carry the same name. A
 * row without a declaration here does not compile, and a declaration without a row fails to link
 * once it is called.
 */
#pragma once

#include "core/strings/area_texts.h"

// The studio: its texts (studio_texts.inc), in the language of the nearest
// AppStringsScope.
class StudioTexts : public AreaTexts<StudioTexts>
{
public:
    using AreaTexts::AreaTexts;

    QString dramaStudioLabel() const;
    QString homeTitle() const;
    QString refreshTooltip() const;
    QString loadFailed() const;
    QString storyModeTitle() const;
    QString storyModeDescription() const;
    QString storyModeAction() const;
    QString canvasModeTitle() const;
    QString canvasModeDescription() const;
    QString canvasModeAction() const;
    QString openTavviAction() const;
    QString templateSheetTitle() const;
    QString newProjectDialogTitle() const;
    QString newCanvasDialogTitle() const;
    QString projectNameLabel() const;
    QString canvasNameLabel() const;
    QString projectNameHint() const;
    QString canvasNameHint() const;
    QString cancelLabel() const;
    QString createAndStart() const;
    QString creating() const;
    QString deleteCanvasTitle() const;
    QString deleteProjectTitle() const;
    QString projectProtected() const;
    QString deleteLabel() const;
    // The three canvas kinds, blankCanvas, videoRecreationCanvas and storyProjectCanvas, each have
    // a Name and a Description here and a Title further down. A new kind needs all three getters
    // and their rows.
    QString blankCanvasName() const;
    QString videoRecreationCanvasName() const;
    QString storyProjectCanvasName() const;
    QString blankCanvasDescription() const;
    QString videoRecreationCanvasDescription() const;
    QString storyProjectCanvasDescription() const;
    QString recentTitle() const;
    QString recentSubtitle() const;
    QString emptyTitle() const;
    QString emptyText() const;
    QString emptyAction() const;
    QString recentlyUpdated() const;
    QString updatedJustNow() const;
    QString subtitleSeparator() const;
    QString stageAssets() const;
    QString stageStoryboard() const;
    QString stageFilm() const;
    QString stageScript() const;
    QString blankCanvasTitle() const;
    QString videoRecreationCanvasTitle() const;
    QString storyProjectCanvasTitle() const;
    QString canvasAdd() const;
    QString canvasSourceNode() const;
    QString canvasTargetNode() const;
    QString canvasEdgeExists() const;
    QString canvasEdgeNeedsNodes() const;
    QString canvasOperationFailed() const;
    QString canvasHint() const;
    QString canvasReload() const;
    QString canvasLoadFailed() const;
    QString canvasDeleteNode() const;
    QString canvasAddConnection() const;
    QString canvasAddText() const;
    QString canvasSaved() const;
    QString canvasUnsaved() const;
    QString canvasDiscard() const;
    QString canvasKeepEditing() const;
    QString canvasUnsavedDescription() const;
    QString canvasUnsavedTitle() const;
    QString canvasNewText() const;
    QString canvasApply() const;
    QString canvasNodeContent() const;
    QString canvasNodeTitle() const;
    QString canvasEditNode() const;
    QString canvasEmptyContent() const;
    QString canvasEmptyDescription() const;
    QString canvasEmptyTitle() const;
    QString canvasSaveLabel() const;
    QString canvasZoomOut() const;
    QString canvasZoomIn() const;
    QString canvasFit() const;
    QString canvasNodes() const;
    // The one getter here with a parameter. Its row is a KESTRIN_AREA_TEXT_WITH_VALUES row, which
    // defines no getter, so a rename has to change this declaration, the row and the body in
    // studio_texts.cpp together.
    QString canvasDeleteNodeConfirm(const QString &title) const;
};
