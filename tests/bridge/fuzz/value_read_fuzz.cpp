// Feeds arbitrary text to the value text-form reader and writes back what it obtained.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tessel/value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);  // stops at a zero byte in read()
    bg::Value value;
    value.read(text.c_str());
    const std::string written = value.write();
    bg::Value copy(value);
    if (copy.write() != written)
        std::abort();
    bg::Value again;
    again.read(written.c_str());
    (void)again.write();
    (void)value.errorMsg();
    return 0;
}
