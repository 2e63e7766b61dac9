#pragma once

namespace quorvel::demo {

// Waits until the X server has handled everything sent so far, so what was
// painted is on screen; nothing on other platforms.
void SyncWithDisplay();

} // namespace quorvel::demo
