// A console reporter that also keeps every benchmark's time per iteration by name, every repetition of
// it, so that a program comparing two ways of doing the same work can print the comparison of the
// medians once every run is done.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class cTimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Iteration) mTimes[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
            // Where only the aggregates are reported, the median is the one kept.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                mMedians[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The named benchmark's real time per iteration, the median of its repetitions; 0 when it did not run.
    double GetTime(const std::string& name) const {
        auto found = mTimes.find(name);
        if (found == mTimes.end()) {
            auto median = mMedians.find(name);
            return median == mMedians.end() ? 0.0 : median->second;
        }
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        const size_t middle = times.size() / 2;
        return times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2.0;
    }
    // How many repetitions that time is the median of (0 when it did not run or only its aggregates did).
    size_t GetRepetitions(const std::string& name) const {
        auto found = mTimes.find(name);
        return found == mTimes.end() ? 0 : found->second.size();
    }

private:
    std::map<std::string, std::vector<double>> mTimes;
    std::map<std::string, double> mMedians;
};

// The main of such a program: runs the benchmarks that the command line selects, then the summary.
template <typename tSummary>
int RunBenchmarksThenSummary(int argc, char** argv, tSummary summary) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    cTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    summary(static_cast<const cTimesReporter&>(reporter));
    benchmark::Shutdown();
    return 0;
}
