#pragma once

#include "scenarios.h"

// The Colors window and the history's store: opening the window on a full
// store, and adding one color to the history.
namespace bench {

// Fills a store of its own (XDG_DATA_HOME is set to a folder of the run's)
// and registers the benchmarks; false if the store cannot be made.
bool registerColorScenarios(bool shortRun);
bool printColorTable(const Samples &samples);

} // namespace bench
