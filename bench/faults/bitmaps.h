// Damaged card pictures: a demo table runs from a client folder of its own,
// and once its window is up (it has read its deck by then) one of the card
// pictures there is damaged in one way or another. quorvel-calc --follow, the
// window's loop without the window, must then give the window's message
// naming that file and a cause that fits the damage, and end with status 1.
#pragma once

#include "campaign.h"

namespace quorvel::faults {

// Runs the rounds (each damage once a round) on display (":N").
void RunDamagedBitmaps(Campaign& campaign, const std::string& display);

} // namespace quorvel::faults
