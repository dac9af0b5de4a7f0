// Compile throughput of a generated 2 MB script, against a plain line count of the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "platform/sjis.h"
#include "script/script_state.h"
#include "script/variables.h"

namespace {

// Pages of messages, pictures, sounds, variables, jumps and labels, like a story script.
const std::string& GeneratedScript() {
  static const std::string script = [] {
    std::string page = plat::Utf8ToCp932(
        ".GRP BG01\n.CHR C01\n@v0001\nそれは、ある晴れた日のことだった。\n　少女は窓の外を見つめていた。\n"
        "// a note\n.PST FLAG + 1\n.PJP FLAG > 3 L1\n.WAV W01\n.S1A SE01\n\n.LAB L1\n＃ 見出し\n"
        "「おはよう」\n\n");
    std::string text;
    while (text.size() < 2 * 1024 * 1024) text += page;
    return text;
  }();
  return script;
}

void BM_CompileScript(benchmark::State& state) {
  const std::string& text = GeneratedScript();
  for (auto _ : state) {
    ScriptStateGroup group;
    group.Compile(text, "bench.txt");
    benchmark::DoNotOptimize(group.count());
  }
  g_script_variables.RemoveAll();
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CompileScript)->Unit(benchmark::kMillisecond);

void BM_CountLinesReference(benchmark::State& state) {
  const std::string& text = GeneratedScript();
  for (auto _ : state) benchmark::DoNotOptimize(std::count(text.begin(), text.end(), '\n'));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CountLinesReference)->Unit(benchmark::kMillisecond);

}  // namespace
