#pragma once

// Runs the registered benchmarks with the console output and then prints, for
// each pair given, the time of a case divided by the time of its floor,
// measured in the same run (the medians, when the run repeats each case).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Proporcao {
    std::string caso;
    std::string piso;
    double meta;   // the ratio the case should stay within (0: none)
};

class ColetaTempos : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // with --benchmark_repetitions, the median of the repetitions
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const std::string& nome = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medianas[nome] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration && !medianas.count(nome))
                tempos[nome] = r.GetAdjustedRealTime();
        }
        for (const auto& [nome, t] : medianas)
            tempos[nome] = t;
    }
    std::map<std::string, double> tempos;
    std::map<std::string, double> medianas;
};

inline void imprimeProporcoes(const ColetaTempos& c, const std::vector<Proporcao>& pares)
{
    std::printf("\n%-58s %12s %8s\n", "case / floor", "ratio", "goal");
    for (const Proporcao& p : pares) {
        const auto a = c.tempos.find(p.caso), b = c.tempos.find(p.piso);
        if (a == c.tempos.end() || b == c.tempos.end() || b->second <= 0)
            continue;
        const double r = a->second / b->second;
        std::printf("%-58s %11.2fx %7.2fx %s\n", (p.caso + " / " + p.piso).c_str(), r, p.meta,
                    p.meta > 0 ? (r <= p.meta ? "ok" : "ABOVE") : "");
    }
    std::fflush(stdout);
}

} // namespace bench
