#pragma once
// The fonts of the program's windows: which faces the system has (the windows fall back to
// similar faces where the faces they ask for are missing, as under Wine without Windows' fonts),
// and the one way the windows make a font.
#include <initializer_list>
#include <span>

#include "desktop/handles.h"
#include "desktop/win.h"

namespace ml::win {

// The first of faces that the system has installed, or nullptr when it has none of them.
const wchar_t* FirstInstalledFace(std::initializer_list<const wchar_t*> faces);
const wchar_t* FirstInstalledFace(std::span<const wchar_t* const> faces);

// A font of the program's windows: what the windows vary. Every font they use is a sans (Swiss)
// face in the default character set, with the default precisions.
struct FontSpec {
  const wchar_t* face = nullptr;
  // As CreateFont takes it: negative for the height of the characters in pixels, positive for
  // the height of the cell.
  int height = 0;
  int weight = FW_NORMAL;
  bool italic = false;
  DWORD quality = CLEARTYPE_QUALITY;
  DWORD pitch = DEFAULT_PITCH;
  // The angle of the text and of each character, in tenths of a degree.
  int escapement = 0;
};

// The font of spec; empty when the system cannot make it.
Font MakeFont(const FontSpec& spec);

} // namespace ml::win
