/*
 * Derives two machine identifiers. The first is a serial made from the first eight hex characters
 * of the machine-id file, uppercased. The second is the first non-loopback hardware address found
 * by walking the interface list. On failure, each falls back to a fixed value (eight zeros, or an
 * empty string) and reports no error.
 */
#include "platform/machine.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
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
    // A missing or empty file, or one shorter than eight characters, gives the zero serial. So
    // does a single non-hex character among the first eight, so a partly valid id never yields a
    // partial serial.
    if (!in || !std::getline(in, id) || id.size() < kSerialDigits)
        return kUnknownSerial;
    std::string serial;
    for (size_t i = 0; i < kSerialDigits; ++i) {
        const unsigned char c = static_cast<unsigned char>(id[i]);
        if (!std::isxdigit(c))
            return kUnknownSerial;
        // For example, an id starting "3fa9c0de" becomes "3FA9C0DE".
        serial += static_cast<char>(std::toupper(c));
    }
    return serial;
}

std::string machineSerial()
{
    return machineSerialFrom(kMachineIdFile);
}

namespace {

std::string hardwareAddressOf(const ifaddrs& entry)
{
    if (!entry.ifa_addr || entry.ifa_addr->sa_family != AF_PACKET || (entry.ifa_flags & IFF_LOOPBACK)) {
        return std::string();
    }
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry.ifa_addr);
    // Clamps the reported length to the size of the sll_addr array, so an oversized sll_halen
    // cannot read past it. An address made only of zero bytes is skipped like a missing one.
    const int length = std::min<int>(link->sll_halen, sizeof link->sll_addr);
    if (length <= 0 || std::all_of(link->sll_addr, link->sll_addr + length, [](unsigned char b) { return b == 0; })) {
        return std::string();
    }
    std::string text;
    for (int i = 0; i < length; ++i) {
        char byte[4];
        // Six bytes format as "AA:BB:CC:DD:EE:FF". The 4-byte buffer fits ":XX" plus the
        // terminator.
        std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : ":%02X", link->sll_addr[i]);
        text += byte;
    }
    return text;
}

}  // namespace

std::string firstHardwareAddress()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return std::string();
    }
    std::string found;
    // Stops at the first entry that yields an address, so the result follows the order getifaddrs
    // returns. The list is freed on every path after a successful call.
    for (const ifaddrs* entry = list; entry && found.empty(); entry = entry->ifa_next) {
        found = hardwareAddressOf(*entry);
    }
    freeifaddrs(list);
    return found;
}

}  // namespace platform
