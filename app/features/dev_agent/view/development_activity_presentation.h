#pragma once

#include "features/dev_agent/view/development_workspace_glyphs.h"

#include <QString>

struct DevelopmentActivity;
class DevelopmentWorkspaceTexts;

// How one activity of a run reads in the activity list: its icon, its state label and line,
// and the details shown when the row is expanded.
struct DevelopmentActivityPresentation
{
    DevelopmentWorkspaceGlyphs::Glyph glyph = DevelopmentWorkspaceGlyphs::Glyph::terminal;
    // Empty for messages and diagnostics.
    QString label;
    // The label, a space and the title; the title alone without a label.
    QString line;
    // Empty: a plain row without a body.
    QString detail;
    bool failed = false;
    bool monospace = false;

    static DevelopmentActivityPresentation of(const DevelopmentActivity &activity,
                                              const DevelopmentWorkspaceTexts &texts);
};
