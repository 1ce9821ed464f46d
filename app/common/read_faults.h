#pragma once

#include <istream>

namespace app {

// While it lives, a fault inside a read of the stream is thrown instead of only ending the read with
// badbit set: running out of memory while a line grows as std::bad_alloc, any other fault as
// std::ios_base::failure. A program's main can then tell the two apart; the end of the input is no fault.
// The stream's previous exception mask comes back at the end, with badbit cleared (its fault was thrown).
class ThrowReadFaults {
  public:
    explicit ThrowReadFaults(std::istream& in) : in_(in), mask_(in.exceptions()) {
        in_.exceptions(mask_ | std::ios::badbit);
    }
    ~ThrowReadFaults() {
        in_.clear(in_.rdstate() & ~std::ios::badbit);
        in_.exceptions(mask_);
    }
    ThrowReadFaults(const ThrowReadFaults&) = delete;
    ThrowReadFaults& operator=(const ThrowReadFaults&) = delete;

  private:
    std::istream& in_;
    std::ios::iostate mask_;
};

}  // namespace app
