#include "platform/machine.h"

#include <cctype>
#include <fstream>

namespace platform {

namespace {
constexpr const char* kMachineIdFile = "/etc/machine-id";
constexpr size_t kSerialDigits = 8;
constexpr const char* kUnknownSerial = "00000000";
}  // namespace

std::string machineSerialFrom(const std::string& machineIdFile)
{
    std::ifstream in(machineIdFile);
    std::string id;
    if (!in || !std::getline(in, id) || id.size() < kSerialDigits)
        return kUnknownSerial;
    std::string serial;
    for (size_t i = 0; i < kSerialDigits; ++i) {
        const unsigned char c = static_cast<unsigned char>(id[i]);
        if (!std::isxdigit(c))
            return kUnknownSerial;
        serial += static_cast<char>(std::toupper(c));
    }
    return serial;
}

std::string machineSerial()
{
    return machineSerialFrom(kMachineIdFile);
}

}  // namespace platform
