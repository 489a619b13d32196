#pragma once

namespace forms {

// COM on the calling thread, apartment-threaded and without OLE1's DDE, as
// the shell asks of the programs that call it, until the object goes.
class TComApartment {
 public:
  TComApartment();
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;
  ~TComApartment();

 private:
  bool FInitialized = false;
};

}  // namespace forms
