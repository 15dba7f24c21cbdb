// Rich text of a label, parsed as the interface drawer asks for it: 160 KiB of words with tags
// beside labels of the same size made to hit a parser's worst cases (every byte a '<'; opens that
// every close of another kind walks past). Linear parsing keeps them within a small factor.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/ui/RichText.h"

namespace {

std::string Label(int kind, size_t bytes) {
    switch (kind) {
        case 0: {  // words with tags, as the HUD writes them
            std::string text;
            while (text.size() < bytes)
                text += "<b>Health</b>: <color=red>25</color> ";
            return text;
        }
        case 1: {  // '<' throughout, one '>' at the end
            std::string text(bytes - 1, '<');
            text.push_back('>');
            return text;
        }
        default: {  // opens of one kind, then as many bytes of closes of another
            std::string text;
            while (text.size() < bytes / 2)
                text += "<b>";
            while (text.size() < bytes)
                text += "</i>";
            return text;
        }
    }
}

void BM_ParseRichText(benchmark::State& state) {
    const std::string text = Label(static_cast<int>(state.range(0)), 160 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::ParseRichText(text));
    state.SetLabel(state.range(0) == 0   ? "tagged words"
                   : state.range(0) == 1 ? "all '<'"
                                         : "opens, closes");
}

}  // namespace

BENCHMARK(BM_ParseRichText)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
