// Saves its configuration store in an endless loop, one generation per save, and reports
// each finished generation on standard output; the crash test kills it at random moments.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "tessel/config.h"

namespace {
constexpr int kKeys = 64;
}

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    bg::Config config(argv[1]);
    long generation = std::atol(config.get("gen", "0"));
    for (;;) {
        ++generation;
        const std::string gen = std::to_string(generation);
        config.set("gen", gen.c_str());
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = "key" + std::to_string(k);
            const std::string value = gen + "-" + std::to_string(k) + std::string(k, 'v');
            config.set(key.c_str(), value.c_str());
        }
        if (!config.save())
            return 1;
        const std::string report = gen + "\n";
        if (::write(STDOUT_FILENO, report.data(), report.size()) < 0)
            return 1;
    }
}
