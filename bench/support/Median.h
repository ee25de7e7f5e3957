#pragma once

#include <algorithm>
#include <vector>

// The middle of a run of timings: one slow run, when the machine was busy
// elsewhere, does not move it.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
