#pragma once

// The agent tool whose plugins are managed; given to a preparation, it forces that tool.
enum class DevelopmentPluginRuntime {
    Codex,
    Claude,
};
