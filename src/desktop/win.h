#pragma once
// The one header of the program that includes <windows.h>. Win32 code includes this, never
// <windows.h> itself, so that every unit sees the same settings. The portable core never
// includes it.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>
