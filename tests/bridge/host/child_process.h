#pragma once

#include <string>
#include <vector>

namespace testing_support {

/// What a finished child left behind.
struct ChildResult {
    int exitCode = -1;  // -1 when it was killed or did not end in time
    std::string out;
    std::string err;
};

/// Runs `program` with `args` in `workDir`, capturing standard output and error, and kills it
/// when it has not ended after `timeoutSeconds`.
ChildResult runChild(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                     int timeoutSeconds = 30);

}  // namespace testing_support
