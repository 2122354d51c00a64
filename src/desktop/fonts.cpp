/*
 * Tells which of several font faces the screen's device context can list, and builds fonts from a
 * FontSpec. Both overloads of FirstInstalledFace share one loop over a span.
 */
#include "desktop/fonts.h"

namespace ml::win {

namespace {

// Lists the families named face in any character set. The callback runs only for a match, so found
// turns true on the first one, and returning 0 stops the listing there.
bool FontInstalled(HDC screen, const wchar_t* face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  ::lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
  bool found = false;
  ::EnumFontFamiliesExW(
      screen, &wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM flag) -> int {
        *reinterpret_cast<bool*>(flag) = true;
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

} // namespace

const wchar_t* FirstInstalledFace(std::initializer_list<const wchar_t*> faces) {
  return FirstInstalledFace(std::span<const wchar_t* const>(faces.begin(), faces.size()));
}

const wchar_t* FirstInstalledFace(std::span<const wchar_t* const> faces) {
  DeviceContext screen = DeviceContext::ForWindow(nullptr);
  for (const wchar_t* face : faces) {
    if (FontInstalled(screen.get(), face)) return face;
  }
  return nullptr;
}

Font MakeFont(const FontSpec& spec) {
  // The escapement also goes in as the orientation, so each character turns with the line.
  // FF_SWISS is added to whatever pitch the spec names.
  return Font(::CreateFontW(spec.height, 0, spec.escapement, spec.escapement, spec.weight,
                            spec.italic ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, spec.quality,
                            spec.pitch | FF_SWISS, spec.face));
}

} // namespace ml::win
