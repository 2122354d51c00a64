#pragma once
// Move-only owners of Win32 handles. Each type knows the one call that releases what it holds, so
// a handle is always given back the way it was obtained (GetDC with ReleaseDC, CreateCompatibleDC
// and CreateDC with DeleteDC, GDI objects with DeleteObject, registry keys with RegCloseKey, kernel
// objects with CloseHandle).
#include <utility>

#include "desktop/win.h"

namespace ml::win {

// Owner of one handle of type H, released by Traits::Close; Traits::Invalid() is the empty value.
template <class H, class Traits>
class UniqueHandle {
 public:
  UniqueHandle() noexcept = default;
  explicit UniqueHandle(H h) noexcept : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  H get() const noexcept { return h_; }
  explicit operator bool() const noexcept { return Traits::IsValid(h_); }
  // Gives up ownership without releasing; the caller (or the system) now owns the handle.
  H release() noexcept { return std::exchange(h_, Traits::Invalid()); }
  void reset(H h = Traits::Invalid()) noexcept {
    H old = std::exchange(h_, h);
    if (Traits::IsValid(old)) Traits::Close(old);
  }

 private:
  H h_ = Traits::Invalid();
};

struct KernelHandleTraits {
  static HANDLE Invalid() noexcept { return nullptr; }
  static bool IsValid(HANDLE h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) noexcept { ::CloseHandle(h); }
};
// A kernel object (timer, event, process, file...).
using KernelHandle = UniqueHandle<HANDLE, KernelHandleTraits>;

struct RegKeyTraits {
  static HKEY Invalid() noexcept { return nullptr; }
  static bool IsValid(HKEY h) noexcept { return h != nullptr; }
  static void Close(HKEY h) noexcept { ::RegCloseKey(h); }
};
// An opened registry key.
using RegKey = UniqueHandle<HKEY, RegKeyTraits>;

template <class T>
struct GdiObjectTraits {
  static T Invalid() noexcept { return nullptr; }
  static bool IsValid(T h) noexcept { return h != nullptr; }
  static void Close(T h) noexcept { ::DeleteObject(h); }
};
// A GDI object deleted with DeleteObject. It must not be selected into a DC when it is released
// (see SelectedObject).
template <class T>
using GdiObject = UniqueHandle<T, GdiObjectTraits<T>>;
using Bitmap = GdiObject<HBITMAP>;
using Brush = GdiObject<HBRUSH>;
using Pen = GdiObject<HPEN>;
using Font = GdiObject<HFONT>;

// A region. Handing it to a window gives the window its ownership.
class Region : public GdiObject<HRGN> {
 public:
  using GdiObject<HRGN>::GdiObject;
  // SetWindowRgn with this region. On success the window owns the region and this object is
  // left empty (the region must never be deleted by us); on failure we keep and later delete it.
  bool ApplyTo(HWND wnd, bool redraw = true) noexcept {
    if (::SetWindowRgn(wnd, get(), redraw) == 0) return false;
    release();
    return true;
  }
};

// A device context, released the way it was obtained.
class DeviceContext {
 public:
  DeviceContext() noexcept = default;
  ~DeviceContext() { reset(); }
  DeviceContext(DeviceContext&& o) noexcept
      : dc_(std::exchange(o.dc_, nullptr)), wnd_(o.wnd_), kind_(std::exchange(o.kind_, kNone)) {}
  DeviceContext& operator=(DeviceContext&& o) noexcept {
    if (this != &o) {
      reset();
      dc_ = std::exchange(o.dc_, nullptr);
      wnd_ = o.wnd_;
      kind_ = std::exchange(o.kind_, kNone);
    }
    return *this;
  }
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  // GetDC(wnd) (nullptr: the screen), given back with ReleaseDC.
  static DeviceContext ForWindow(HWND wnd) noexcept {
    return DeviceContext(::GetDC(wnd), wnd, kReleased);
  }
  // CreateCompatibleDC(dc) (nullptr: the screen), given back with DeleteDC.
  static DeviceContext CompatibleWith(HDC dc) noexcept {
    return DeviceContext(::CreateCompatibleDC(dc), nullptr, kDeleted);
  }
  // CreateDCW(driver, device, nullptr, mode): a device's own context (a printer's), given back
  // with DeleteDC.
  static DeviceContext ForDevice(const wchar_t* driver, const wchar_t* device,
                                 const DEVMODEW* mode) noexcept {
    return DeviceContext(::CreateDCW(driver, device, nullptr, mode), nullptr, kDeleted);
  }

  HDC get() const noexcept { return dc_; }
  explicit operator bool() const noexcept { return dc_ != nullptr; }
  void reset() noexcept {
    if (dc_ != nullptr) {
      if (kind_ == kReleased) ::ReleaseDC(wnd_, dc_);
      if (kind_ == kDeleted) ::DeleteDC(dc_);
    }
    dc_ = nullptr;
    wnd_ = nullptr;
    kind_ = kNone;
  }

 private:
  enum Kind { kNone, kReleased, kDeleted };
  DeviceContext(HDC dc, HWND wnd, Kind kind) noexcept
      : dc_(dc), wnd_(wnd), kind_(dc ? kind : kNone) {}
  HDC dc_ = nullptr;
  HWND wnd_ = nullptr;
  Kind kind_ = kNone;
};

// Selects a GDI object into a DC for the lifetime of this guard, then selects the old one back.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ obj) noexcept : dc_(dc), old_(::SelectObject(dc, obj)) {}
  ~SelectedObject() {
    if (old_ != nullptr && old_ != HGDI_ERROR) ::SelectObject(dc_, old_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

} // namespace ml::win
