#pragma once

#include "scenarios.h"

namespace bench {

// The contrast searches: the nearest passing colors for every level.
void registerContrast(bool shortRun);
// Their rows of the table; false if a benchmark did not produce its figures.
bool printContrastRows(const Samples &samples);

} // namespace bench
