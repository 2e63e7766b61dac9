// Table kill cycles and window operations: Quorvel's window follows one demo
// table after another on its own X server; each table is ended at a random
// moment (often just after a cards pass began) by SIGKILL, SIGTERM or by
// closing its window, and while Quorvel follows a table its window is
// unmapped, resized, moved or given odd frame extents. Afterwards every view
// Quorvel showed is judged against what the tables dealt, and Quorvel's
// memory at the start and the end is reported.
#pragma once

#include "campaign.h"

namespace quorvel::faults {

// Runs the cycles on display (":N"); the counts go to the campaign.
void RunTableCycles(Campaign& campaign, const std::string& display);

} // namespace quorvel::faults
