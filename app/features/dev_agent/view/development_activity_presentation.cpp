/*
 * Maps an activity's kind and its running and failed flags to the glyph, texts and body that its
 * row shows. Values common to all kinds are set first, a switch then overrides them, and the line
 * is put together last because it depends on the label chosen there.
 */
#include "features/dev_agent/view/development_activity_presentation.h"

#include "features/dev_agent/engine/development_activity.h"
#include "features/dev_agent/view/development_workspace_texts.h"

using Glyph = DevelopmentWorkspaceGlyphs::Glyph;

DevelopmentActivityPresentation
DevelopmentActivityPresentation::of(const DevelopmentActivity &activity,
                                    const DevelopmentWorkspaceTexts &texts)
{
    DevelopmentActivityPresentation shown;
    shown.failed = activity.failed;
    // Stands for file and tool activities; commands, messages and diagnostics replace it below.
    shown.detail = activity.details;
    // Running is asked before failed: a command still running has not failed yet.
    switch (activity.kind) {
    case DevelopmentActivityKind::command:
        shown.glyph = Glyph::terminal;
        shown.label = activity.running  ? texts.activityRunning()
                      : activity.failed ? texts.activityCommandFailed()
                                        : texts.activityRan();
        // The body repeats the whole command above its output: "npm test" with details "ok" gives
        // two lines, and without details just "npm test".
        shown.detail =
            activity.details.isEmpty() ? activity.title : activity.title + u'\n' + activity.details;
        shown.monospace = true;
        break;
    case DevelopmentActivityKind::fileAdded:
        shown.glyph = Glyph::noteAdd;
        shown.label = texts.activityCreated();
        break;
    case DevelopmentActivityKind::fileEdited:
        shown.glyph = Glyph::pencil;
        shown.label = texts.activityEdited();
        break;
    case DevelopmentActivityKind::fileRemoved:
        shown.glyph = Glyph::circleMinus;
        shown.label = texts.activityRemoved();
        break;
    case DevelopmentActivityKind::tool:
        shown.glyph = Glyph::puzzle;
        shown.label = activity.running  ? texts.activityCalling()
                      : activity.failed ? texts.activityCallFailed()
                                        : texts.activityCalled();
        break;
    case DevelopmentActivityKind::message:
        shown.glyph = Glyph::chatBubble;
        // The title serves as both line and body here, and the activity's details are not shown.
        shown.detail = activity.title;
        break;
    case DevelopmentActivityKind::diagnostic:
        shown.glyph = Glyph::info;
        shown.detail = activity.title;
        break;
    }
    // An empty label adds no leading space.
    shown.line = shown.label.isEmpty() ? activity.title : shown.label + u' ' + activity.title;
    return shown;
}
