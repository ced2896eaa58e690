#include <cstdio>
#include <string>

#include "app/CommandLine.h"
#include "app/Startup.h"
#include "platform/paths.h"

int main(int argc, char** argv)
{
    // Answered before anything starts: no bridge, no files, no display.
    const viewer::Information information = viewer::informationSwitch(argc, argv);
    if (information != viewer::Information::None) {
        const std::string text = viewer::informationText(information, argc >= 1 ? argv[0] : nullptr);
        const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
        return written && std::fflush(stdout) == 0 ? 0 : 1;
    }
    // The bridge finds its modules and Fileward beside argv[0] and names the configuration
    // after it; started through a link (/usr/bin/pictavo) or by a bare name, that is not the
    // application folder. The program's own file is.
    std::string self = platform::executablePath();
    if (argc >= 1 && !self.empty()) {
        argv[0] = self.data();
    }
    return qMain(argc, argv);
}
