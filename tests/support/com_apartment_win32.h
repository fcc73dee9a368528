// COM on a test's thread for an object's life (link ole32).
#pragma once

#include <objbase.h>

namespace lingqiao::testing {

// CoInitializeEx with `mode`, and CoUninitialize only when that call succeeded (S_FALSE too:
// the thread had COM already, and each successful call is balanced by one of its own).
class ComApartment {
 public:
  explicit ComApartment(DWORD mode = COINIT_APARTMENTTHREADED) : result_(CoInitializeEx(nullptr, mode)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  // CoInitializeEx's answer: S_OK when the thread had no COM before, S_FALSE when it had.
  HRESULT Result() const { return result_; }

 private:
  HRESULT result_;
};

}  // namespace lingqiao::testing
