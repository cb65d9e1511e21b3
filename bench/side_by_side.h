// Two things timed against each other on a noisy machine: in rounds, one
// right after the other, the one that goes first taking turns, so that
// whatever the machine does meanwhile falls on both alike; medians, so
// that a round the machine was busy in does not count.
#pragma once

#include <functional>
#include <vector>

namespace qrb::bench {

double median(std::vector<double> values);

struct paired_times {
    double first_seconds = 0;   // median of the first's times
    double second_seconds = 0;  // median of the second's times
    double ratio = 0;           // median over the rounds of first / second
    int rounds = 0;
};

// Each function does its work once and returns the seconds it took (a
// child process may time only itself, say); negative when it failed,
// which ends the measurement with rounds = 0.
paired_times side_by_side(int rounds, const std::function<double()>& first, const std::function<double()>& second);

// The seconds that `work` takes, by the steady clock.
double timed(const std::function<void()>& work);

}  // namespace qrb::bench
