#pragma once

#include "features/studio/shared/tavvi/tavvi_job.h"

// The answer of a story recovery: the job as it stands, and whether its story was unusable.
struct TavviStoryRecovery
{
    TavviJob job;
    bool unusable = false;
};
