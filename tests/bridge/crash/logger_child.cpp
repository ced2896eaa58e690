// Logs numbered lines in an endless loop and reports each number on standard output once
// log() has returned; the crash test kills it at random moments.
#include <string>
#include <unistd.h>

#include "tessel/logger.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    bg::Logger logger(argv[1], bg::LOG_ERROR);
    for (long n = 0;; ++n) {
        logger.log(bg::LOG_ERROR, "[ERROR] %s | %-4d %-20s:  \"line %ld\"\n", "2020-09-08 10:00:00", __LINE__,
                   __func__, n);
        const std::string report = std::to_string(n) + "\n";
        if (::write(STDOUT_FILENO, report.data(), report.size()) < 0)
            return 1;
    }
}
