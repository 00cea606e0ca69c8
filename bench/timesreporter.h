// A console reporter that also keeps every benchmark's time per iteration by name, so that a program
// comparing two ways of doing the same work can print the comparison once every run is done.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class cTimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                mTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // The named benchmark's real time per iteration, 0 when it did not run.
    double GetTime(const std::string& name) const {
        auto found = mTimes.find(name);
        return found == mTimes.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> mTimes;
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
