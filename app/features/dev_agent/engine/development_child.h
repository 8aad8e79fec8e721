#pragma once

#include <QtGlobal>

class QProcess;

// One child of the coding agent, held by the coroutine that runs it. When the holder goes while
// the child still runs (the coroutine was dropped mid-run), the child's tree is killed at once
// and the QProcess is deleted once the event loop has reaped it: ~QProcess would block.
class DevelopmentChild
{
public:
    DevelopmentChild();
    ~DevelopmentChild();
    Q_DISABLE_COPY_MOVE(DevelopmentChild)

    QProcess &process() const { return *m_process; }

private:
    QProcess *m_process;
};
