/*
 * Wraps the Win32 clipboard for packed DIB pictures: a scoped holder opens the clipboard, retrying
 * up to 50 times 20 ms apart (about one second) before err::ThrowCantOpenClipboard, and closes it
 * when it leaves scope. Each function below opens it only for its own call. PutClipboardDib fills
 * moveable global memory before opening, so the clipboard is held only briefly.
 */
#include "ui/clipboard.h"

#include <cstring>

#include "common/runtime_error.h"

namespace ml {

namespace {

// Another program may hold the clipboard for a moment; give it a few tries.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND owner) {
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (::OpenClipboard(owner)) return;
      ::Sleep(20);
    }
    err::ThrowCantOpenClipboard();
  }
  ~OpenedClipboard() { ::CloseClipboard(); }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
};

} // namespace

void ClearClipboard(HWND owner) {
  OpenedClipboard open(owner);
  ::EmptyClipboard();
}

void PutClipboardDib(HWND owner, const std::vector<uint8_t>& dib) {
  HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, dib.size());
  if (mem == nullptr) err::ThrowOutOfMemory();
  void* p = ::GlobalLock(mem);
  std::memcpy(p, dib.data(), dib.size());
  ::GlobalUnlock(mem);
  // Any throw while opening frees the block, since the clipboard never took it.
  try {
    OpenedClipboard open(owner);
    ::EmptyClipboard();
    if (::SetClipboardData(CF_DIB, mem) != nullptr) return; // the clipboard owns it now
  } catch (...) {
    ::GlobalFree(mem);
    throw;
  }
  ::GlobalFree(mem);
  // SetClipboardData refused the block, so it is still ours to free.
  err::ThrowCantOpenClipboard();
}

std::vector<uint8_t> ClipboardDib(HWND owner) {
  OpenedClipboard open(owner);
  HANDLE h = ::GetClipboardData(CF_DIB);
  // No CF_DIB on the clipboard yields an empty vector, as does a failed lock.
  if (h == nullptr) return {};
  const SIZE_T size = ::GlobalSize(h);
  const void* p = ::GlobalLock(h);
  if (p == nullptr) return {};
  std::vector<uint8_t> dib(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
  ::GlobalUnlock(h);
  return dib;
}

} // namespace ml
