// Random command-line input: quorvel-calc with random arguments (cards good
// and bad, options, odd bytes) and with random --eval lines. The exit status
// is 0, 1 or 2, never a signal; where the input is of a kind whose answer is
// known (a well-formed hand, an unknown option first, any --eval line) the
// status and the output are checked too.
#pragma once

#include "campaign.h"

namespace quorvel::faults {

void RunCommandLine(Campaign& campaign);

} // namespace quorvel::faults
