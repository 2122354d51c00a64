#pragma once
// Resource IDs of the navigation panel (compiled from replay_windows.rc).
#define IDB_FORM2_SKIN 2001
