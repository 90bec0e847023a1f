// SPDX-License-Identifier: GPL-3.0-or-later
// The middle value of repeated measurements: steady against one-off stalls of the machine.
#pragma once

#include <algorithm>
#include <vector>

// The upper middle one for an even count; `samples` must not be empty.
inline double Median(std::vector<double> samples)
{
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}
