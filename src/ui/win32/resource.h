// Resource ids shared by quorvel.rc and the code.
#pragma once

#define IDI_QUORVEL 101
