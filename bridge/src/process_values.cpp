#include "process_values.h"

namespace bg {

ProcessValues& processValues()
{
    // Never destroyed: modules may read these while the process exits, after the
    // library's other statics are gone.
    static ProcessValues* values = new ProcessValues;
    return *values;
}

std::mutex& processValuesMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

}  // namespace bg
