// The summary lines of the Google Benchmark programs, in the form every benchmark prints
//   NAME  ours X ms  vs REFERENCE  Y ms  ratio R (target <= T)  cpu ratio C (target <= T2)
// from each benchmark's real time and CPU time per iteration. Benchmarks registered with
// MeasureProcessCPUTime() give the CPU of the whole process (the thread pool's work
// included), so banded work on several cores is not flattered against a one-core
// reference. With --benchmark_repetitions the medians are compared.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace ravo::bench {

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double realMs = 0, cpuMs = 0;
    };
    std::map<std::string, Figures> runs;

    void ReportRuns(const std::vector<Run>& list) override {
        for (const Run& r : list) {
            const double toMs = 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            runs[plainName(r)] = {r.GetAdjustedRealTime() * toMs, r.GetAdjustedCPUTime() * toMs};
        }
        ConsoleReporter::ReportRuns(list);
    }

    // A run's name without the parts its options add ("/iterations:3", "/process_time",
    // ...): "BM_Name/1", or "BM_Name/1_median" for the median of repetitions.
    static std::string plainName(const Run& r) {
        std::string name = r.run_name.function_name;
        if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
        if (r.run_type == Run::RT_Aggregate) name += "_" + r.aggregate_name;
        return name;
    }

    // The figures of a benchmark by its name (its median with repetitions); null when it
    // did not run.
    const Figures* find(const std::string& name) const {
        auto it = runs.find(name + "_median");
        if (it == runs.end()) it = runs.find(name);
        return it == runs.end() ? nullptr : &it->second;
    }

    // One summary line of ours against reference. A target of 0 prints the figure for
    // information; the CPU ratio has its own target, or is for information at 0.
    void print(const char* name, const std::string& ours, const char* referenceName,
               const std::string& reference, double target, double cpuTarget = 0) const {
        const Figures* o = find(ours);
        const Figures* r = find(reference);
        if (!o || !r || r->realMs <= 0) return;
        line(name, *o, referenceName, *r, target, cpuTarget);
    }

    static void line(const char* name, const Figures& o, const char* referenceName,
                     const Figures& r, double target, double cpuTarget = 0) {
        char goal[64], cpuGoal[64];
        if (target > 0)
            std::snprintf(goal, sizeof goal, "target <= %.3g", target);
        else
            std::snprintf(goal, sizeof goal, "for information");
        if (cpuTarget > 0)
            std::snprintf(cpuGoal, sizeof cpuGoal, "target <= %.3g", cpuTarget);
        else
            std::snprintf(cpuGoal, sizeof cpuGoal, "for information");
        std::printf("%s  ours %.3f ms  vs %s  %.3f ms  ratio %.2f (%s)  cpu ratio %.2f (%s)\n",
                    name, o.realMs, referenceName, r.realMs, r.realMs > 0 ? o.realMs / r.realMs : 0,
                    goal, r.cpuMs > 0 ? o.cpuMs / r.cpuMs : 0, cpuGoal);
        std::fflush(stdout);
    }
};

}  // namespace ravo::bench
