// The median of a few timed runs of a step, in milliseconds: what every
// benchmark prints. Plain C++, so that a benchmark of the Qt-free parts
// needs nothing else.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

inline double medianMs(int runs, const std::function<void()>& fn)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto a = std::chrono::steady_clock::now();
        fn();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}
