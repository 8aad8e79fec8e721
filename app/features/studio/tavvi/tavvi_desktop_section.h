#pragma once

// The section that the desktop layout of the workspace shows.
enum class TavviDesktopSection {
    overview,
    episodes,
    script,
    characters,
    scenes,
    creatures,
    editor,
    videos
};
