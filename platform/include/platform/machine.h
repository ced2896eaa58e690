#pragma once

#include <string>

namespace platform {

/// Eight upper-case hex digits identifying this machine, "00000000" when unknown.
std::string machineSerial();

/// The same, read from a machine-id file of one's choosing.
std::string machineSerialFrom(const std::string& machineIdFile);

}  // namespace platform
