#include "tessel/base.h"

namespace bg {

// Out of line so that the class's type information lives in the library only once.
Abstract_Base::~Abstract_Base() = default;

}  // namespace bg
