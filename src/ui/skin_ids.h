#pragma once
// Resource IDs of the windows' skins, shared by skins.rc and the windows' code (plain macros, as
// the resource compiler reads them).
#define IDB_SETUP_BACKGROUND 1001
#define IDB_SETUP_START 1002
#define IDB_SETUP_CLOSE 1003
#define IDB_SETUP_GRAPH 1004
#define IDB_SETUP_DONATE 1005
#define IDB_SPLASH 1101
#define IDR_SPLASH_REGION 101
#define IDB_FORM2_SKIN 2001
#define IDB_FORM3_SKIN 3101
#define IDB_RESULT_SKIN 7101
#define IDB_PREVIEW_PRINT 7201
#define IDB_PREVIEW_CANCEL 7202
#define IDB_SCORE_SKIN 7301
#define IDB_SCORE_CLOSE 7302
