#include "forms/com_apartment.h"

#include <windows.h>

#include <objbase.h>

namespace forms {

TComApartment::TComApartment()
    // Failing, COM stays as it is; the shell request may still succeed.
    : FInitialized(
          SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
}

TComApartment::~TComApartment() {
  if (FInitialized) {
    ::CoUninitialize();
  }
}

}  // namespace forms
