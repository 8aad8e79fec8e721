#pragma once

#include <QString>

// The video page's control names (objectName), as tests and automation find them.
namespace VideoCreationPageKeys {

inline QString subtitleLine(int index)
{
    return QStringLiteral("video-creation-subtitle-line-%1").arg(index);
}
inline QString overlayEdit(int index)
{
    return QStringLiteral("video-creation-overlay-edit-%1").arg(index);
}
inline QString overlayEnabled(int index)
{
    return QStringLiteral("video-creation-overlay-enabled-%1").arg(index);
}

// The overlay editor's controls: "video-creation-overlay-editor-" and the control's name
// ("enabled", "text", "preset", "font", "size", "position", "align", "animation",
// "text-color", "outline-color", "background", "background-color", "bold", "close-icon",
// "close", "save"; "suggestion-" and its row for a chip).
inline QString overlayEditor(const QString &control)
{
    return QStringLiteral("video-creation-overlay-editor-") + control;
}
inline QString overlayEditorSuggestion(int row)
{
    return overlayEditor(QStringLiteral("suggestion-%1").arg(row));
}
// Every select field's menu.
inline QString selectionModal()
{
    return QStringLiteral("video-creation-selection-modal");
}

} // namespace VideoCreationPageKeys
