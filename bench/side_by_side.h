// Two things timed against each other on a noisy machine: in rounds, one
// right after the other, the one that goes first taking turns, so that
// whatever the machine does meanwhile falls on both alike; medians, so
// that a round the machine was busy in does not count.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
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

// Puts the pair on the benchmark's row as qrbview_s, peer_s, time_ratio
// (the first over the second) and rounds; when it was not measured, or
// `measured` is false, skips the row with `error` (or `otherwise`, when
// there is no error) and returns false.
bool put_pair(benchmark::State& state, const paired_times& t, const std::string& error, bool measured = true,
              const char* otherwise = "not measured");

// The seconds that `work` takes, by the steady clock.
double timed(const std::function<void()>& work);

}  // namespace qrb::bench
