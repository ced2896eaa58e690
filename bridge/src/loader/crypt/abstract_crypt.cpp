#include "tessel/crypt.h"

namespace bg {

// Out of line so that the interface's type information lives in the library only once.
Abstract_Crypt::~Abstract_Crypt() = default;

}  // namespace bg
