#pragma once

#include "tessel/export.h"

namespace bg {

/// Common base of the bridge's service interfaces: one flag, which the bridge sets on
/// every service at teardown so that worker threads can see they must stop.
class TESSEL_API Abstract_Base {
public:
    virtual ~Abstract_Base();
    virtual int getFlag() { return flag; }
    virtual void setFlag(int value) { flag = static_cast<unsigned char>(value); }

    unsigned char flag = 0;
};

}  // namespace bg
