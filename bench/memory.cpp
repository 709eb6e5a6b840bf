/*
 * Reads this process's resident memory from /proc/self/status, and resets the peak or trims the
 * heap so that a caller can measure one step alone.
 */
#include "memory.h"

#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace bench {

namespace {

double statusMiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = field;
    while (std::getline(status, line)) {
        // The kernel gives these fields in kB, so 20480 kB becomes 20 MiB; strtod skips the
        // padding and stops at the unit.
        if (line.rfind(key, 0) == 0)
            return std::strtod(line.c_str() + key.size(), nullptr) / 1024.0;
    }
    return 0;
}

} // namespace

double residentMiB()
{
    return statusMiB("VmRSS:");
}

void resetPeakResident()
{
    // Writing 5 to clear_refs resets the peak; it needs Linux 4.0 or later.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakResidentMiB()
{
    return statusMiB("VmHWM:");
}

void trimHeap()
{
    malloc_trim(0);
}

} // namespace bench
