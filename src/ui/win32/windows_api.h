// The Windows API as the front end includes it, without the macros that would
// rename the desktop layer's names.
#pragma once

#include <windows.h>

// wingdi.h's CLR_INVALID hides the desktop layer's constant of the same value,
// and winuser.h's CreateDesktop (CreateDesktopW) its factory.
#undef CLR_INVALID
#undef CreateDesktop
