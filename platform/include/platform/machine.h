#pragma once

#include <string>

namespace platform {

/// Eight upper-case hex digits identifying this machine, "00000000" when unknown.
std::string machineSerial();

/// The same, read from a machine-id file of one's choosing.
std::string machineSerialFrom(const std::string& machineIdFile);

/// The hardware address of the first network interface that has one ("AA:BB:CC:DD:EE:FF"),
/// loopback and interfaces whose address is all zeros passed over; empty when there is none.
std::string firstHardwareAddress();

}  // namespace platform
