#pragma once
// The chart windows: MDI children that each show one security of one folder as candles with a
// price scale and dates, and report the last bar in their caption.
#include <string>

#include "chart_data.h"
#include "desktop/win.h"

namespace standin {

inline constexpr const wchar_t* kChartClass = L"MSChartWindow";

// Registers the chart window class once per process; false when that fails.
bool RegisterChartClass(HINSTANCE instance);

// Reads the security's bars and opens a maximised chart window for it in the MDI client.
// Returns the window, or null when it could not be created.
HWND OpenChartWindow(HWND mdiClient, const std::wstring& folder, const SecurityEntry& security);

// Reads the chart's bars again from the folder's files, then repaints it and its caption at once.
void ReloadChart(HWND chart);

// True for a window of the chart class.
bool IsChartWindow(HWND window);

} // namespace standin
