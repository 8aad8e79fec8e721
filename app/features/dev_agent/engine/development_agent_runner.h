#pragma once

#include "features/dev_agent/engine/development_agent_run.h"

#include <QCoroTask>

class AppClock;
class DevelopmentRunCancellation;

// Runs the coding agent for one turn as a child process: Claude in print mode when the agent
// has a Claude configuration, else Codex (exec mode, one JSON event per line). Activities go
// to onActivity as they come; the last agent message becomes the reply. Completes when the
// agent reported a completed turn and exited with 0; otherwise throws the driver's "did not
// complete" DevelopmentException, DevelopmentRunInterrupted on cancellation (the process tree
// stopped), or a process or file-system exception.
class DevelopmentAgentRunner
{
public:
    static QCoro::Task<>
    run(DevelopmentAgentRun run, const DevelopmentRunCancellation &cancellation, AppClock &clock);
};
