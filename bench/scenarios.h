#pragma once

#include <map>
#include <string>
#include <vector>

namespace bench {

// One repetition of a benchmark: seconds per iteration and its counters.
struct Sample
{
    double seconds = 0;
    double cpuSeconds = 0; // of this process's threads; the X server's share is not in it
    std::map<std::string, double> counters;
};
using Samples = std::map<std::string, std::vector<Sample>>;

// Registers every benchmark; false if there is no room for the fixtures.
bool registerScenarios(bool shortRun);
// Prints the table rows; false if a benchmark did not produce its figures.
bool printTable(const Samples &samples);
void cleanupScenarios();

// Shows the mixer window ("mixer") or the stock-Qt window ("stock") on the
// start-up background and makes `steps` slider steps in bench::countedSteps,
// for a profiler to count; false if the window could not be shown.
bool countSteps(const std::string &which, int steps);

} // namespace bench
