#pragma once

#include <QString>

// The main button of the workspace's action bar as the state works it out: what it reads,
// its identifier, and whether it may run now (the filled button's rule included).
struct TavviWorkspaceAction
{
    enum class Kind {
        // No main button: the bar holds only "More actions".
        none,
        analyze,
        confirmCast,
        generateImage,
        generateVideo,
        exportClips,
        previewExport,
        exportCaptions,
    };

    Kind kind = Kind::none;
    QString label;
    QString key;
    bool enabled = false;
};
