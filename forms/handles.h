#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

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

}  // namespace forms
