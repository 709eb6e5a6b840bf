#pragma once

// Resident memory of this process as Linux counts it.
namespace bench {

double residentMiB();
// Restarts the high-water mark of resident memory (VmHWM) at the current size.
void resetPeakResident();
double peakResidentMiB();
// Hands freed heap back to the system so that a measurement starts level.
void trimHeap();

} // namespace bench
