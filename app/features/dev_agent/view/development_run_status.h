#pragma once

#include <QString>

#include <optional>

class DevelopmentWorkspaceTexts;

// What a turn's run details read in their header, from the turn's flags and time.
struct DevelopmentRunStatus
{
    bool interrupted = false;
    bool steered = false;
    bool done = false;
    bool stopwatchRunning = false;
    // The turn is the one its chat's run loop is executing.
    bool current = false;
    qint64 elapsedSeconds = 0;
    std::optional<QString> gatewayModel;

    // The status, with " · KESTRIN Gateway · model" when a gateway model served the turn.
    QString text(const DevelopmentWorkspaceTexts &texts) const;
    // The status alone, by the first rule that holds.
    QString status(const DevelopmentWorkspaceTexts &texts) const;
};

// The separator between the parts of a run's header: a space, a middle dot and a space.
inline constexpr QStringView kRunHeaderSeparator = u" \u00b7 ";
