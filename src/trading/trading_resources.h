#pragma once
// Resource IDs of the trading panel, shared by its .rc file and its code (plain macros, as the
// resource compiler reads them).
#define IDB_FORM3_SKIN 3101
