#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace forms {

// One owner type per handle kind: the handle is released exactly once, when
// its owner goes.
template <class Handle, auto Release>
struct THandleDeleter {
  using pointer = Handle;
  void operator()(Handle handle) const noexcept {
    if (handle != nullptr) {
      Release(handle);
    }
  }
};

template <class Handle, auto Release>
using unique_handle =
    std::unique_ptr<std::remove_pointer_t<Handle>, THandleDeleter<Handle, Release>>;

using unique_hkey = unique_handle<HKEY, ::RegCloseKey>;
using unique_hwnd = unique_handle<HWND, ::DestroyWindow>;
using unique_hfont = unique_handle<HFONT, ::DeleteObject>;
using unique_hbrush = unique_handle<HBRUSH, ::DeleteObject>;
// Processes, threads, pipes and files.
using unique_kernel_handle = unique_handle<HANDLE, ::CloseHandle>;

// A handle released together with the handle it belongs to: a window's
// drawing context (ReleaseDC), a window's timer (KillTimer), the object that
// a selection replaced in a drawing context (selected back in).
template <class Context, class Handle, auto Release>
class unique_bound_handle {
 public:
  unique_bound_handle() = default;
  unique_bound_handle(Context context, Handle handle) : FContext(context), FHandle(handle) {}
  unique_bound_handle(unique_bound_handle&& other) noexcept
      : FContext(other.FContext), FHandle(std::exchange(other.FHandle, Handle{})) {}
  unique_bound_handle& operator=(unique_bound_handle&& other) noexcept {
    if (this != &other) {
      reset();
      FContext = other.FContext;
      FHandle = std::exchange(other.FHandle, Handle{});
    }
    return *this;
  }
  ~unique_bound_handle() { reset(); }

  Handle get() const { return FHandle; }
  explicit operator bool() const { return FHandle != Handle{}; }
  void reset() {
    if (FHandle != Handle{}) {
      Release(FContext, std::exchange(FHandle, Handle{}));
    }
  }

 private:
  Context FContext{};
  Handle FHandle{};
};

using unique_window_dc = unique_bound_handle<HWND, HDC, ::ReleaseDC>;
using unique_timer = unique_bound_handle<HWND, UINT_PTR, ::KillTimer>;
// Holds the object that the selection replaced.
using unique_selection = unique_bound_handle<HDC, HGDIOBJ, ::SelectObject>;

// Selects `object` into `dc` until the result goes.
inline unique_selection SelectInto(HDC dc, HGDIOBJ object) {
  return unique_selection(dc, ::SelectObject(dc, object));
}

}  // namespace forms
