#pragma once
// Resource IDs of the setup window's and the splash window's skins (setup/setup.rc).
#define IDB_SETUP_BACKGROUND 1001
#define IDB_SETUP_START 1002
#define IDB_SETUP_CLOSE 1003
#define IDB_SETUP_GRAPH 1004
#define IDB_SETUP_DONATE 1005
#define IDB_SPLASH 1101
#define IDR_SPLASH_REGION 101
