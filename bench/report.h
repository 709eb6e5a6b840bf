#pragma once

#include <cstdio>
#include <string>

// One row of the table that bench/run.sh prints: what was measured, the figure,
// what it is compared with, the ratio of the two and the goal.
namespace bench {

struct Row
{
    std::string what;
    std::string figure;
    std::string comparedWith; // empty: measured against the goal alone
    double ratio;             // 0: no ratio
    std::string goal;
    bool met;
};

inline std::string fixed(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

inline void printRow(const Row &row)
{
    std::printf("| %s | %s | %s | %s | %s | %s |\n", row.what.c_str(), row.figure.c_str(),
                row.comparedWith.empty() ? "-" : row.comparedWith.c_str(),
                row.ratio > 0 ? (fixed(row.ratio, 2) + " x").c_str() : "-", row.goal.c_str(),
                row.met ? "yes" : "**no**");
    std::fflush(stdout);
}

} // namespace bench
