#pragma once

#include "db/DbError.h"

// How a probe and its repair ended.
struct ProbeResult
{
    enum class Kind {
        Present,      // the probe passed at once; nothing else was sent
        Repaired,     // a repair was committed and the probe now passes
        RepairFailed, // the repair was rolled back, or did not make the probe pass
        ProbeFailed,  // the probe failed in a way no repair answers
        Withheld,     // a repair was due, but its backup could not be made; nothing was sent
    };

    Kind kind = Kind::Present;
    // What the probe first failed with; meaningless when Present.
    DbCondition condition = DbCondition::Other;
    // What the engine said when a repair failed, for the user's cause line.
    QString repairError;
};
