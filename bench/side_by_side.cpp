#include "side_by_side.h"

#include <algorithm>
#include <chrono>

namespace qrb::bench {

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

paired_times side_by_side(int rounds, const std::function<double()>& first, const std::function<double()>& second) {
    std::vector<double> a, b, ratios;
    for (int round = 0; round < rounds; ++round) {
        double ta = 0, tb = 0;
        if (round % 2 == 0) {
            ta = first();
            tb = ta >= 0 ? second() : -1;
        } else {
            tb = second();
            ta = tb >= 0 ? first() : -1;
        }
        if (ta < 0 || tb < 0) return {};
        a.push_back(ta);
        b.push_back(tb);
        ratios.push_back(tb > 0 ? ta / tb : 0);
    }
    return {median(a), median(b), median(ratios), rounds};
}

double timed(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool put_pair(benchmark::State& state, const paired_times& t, const std::string& error, bool measured,
              const char* otherwise) {
    if (t.rounds == 0 || !measured) {
        state.SkipWithError(error.empty() ? otherwise : error.c_str());
        return false;
    }
    state.counters["qrbview_s"] = t.first_seconds;
    state.counters["peer_s"] = t.second_seconds;
    state.counters["time_ratio"] = t.ratio;
    state.counters["rounds"] = t.rounds;
    return true;
}

}  // namespace qrb::bench
