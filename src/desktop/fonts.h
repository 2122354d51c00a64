#pragma once
// Which fonts the system has: the program's windows fall back to similar faces where the faces
// they ask for are missing (Wine without Windows' fonts).
#include <initializer_list>

namespace ml::win {

// The first of faces that the system has installed, or nullptr when it has none of them.
const wchar_t* FirstInstalledFace(std::initializer_list<const wchar_t*> faces);

} // namespace ml::win
