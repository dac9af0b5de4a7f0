// Compile throughput of a generated story script at 10 KB (the reference: the cost of a byte
// must not grow with the script) and at 2 MB, with the heap the compiled group keeps per
// script byte; and a plain line count of the same bytes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <string>

#include "platform/sjis.h"
#include "script/script_state.h"
#include "script/variables.h"

namespace {

// Pages of messages, pictures, sounds, variables, jumps and labels, like a story script, up
// to at least `size` bytes.
std::string GeneratedScript(size_t size) {
  const std::string page = plat::Utf8ToCp932(
      ".GRP BG01\n.CHR C01\n@v0001\nそれは、ある晴れた日のことだった。\n　少女は窓の外を見つめていた。\n"
      "// a note\n.PST FLAG + 1\n.PJP FLAG > 3 L1\n.WAV W01\n.S1A SE01\n\n.LAB L1\n＃ 見出し\n"
      "「おはよう」\n\n");
  std::string text;
  while (text.size() < size) text += page;
  return text;
}

size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The heap one compiled group of text keeps, per script byte.
double HeapPerByte(const std::string& text) {
  const size_t before = HeapInUse();
  ScriptStateGroup group;
  group.Compile(text, "bench.txt");
  return double(HeapInUse() - before) / double(text.size());
}

void BM_CompileScript(benchmark::State& state) {
  const std::string text = GeneratedScript(size_t(state.range(0)));
  state.counters["heap_per_byte"] = HeapPerByte(text);
  for (auto _ : state) {
    ScriptStateGroup group;
    group.Compile(text, "bench.txt");
    benchmark::DoNotOptimize(group.count());
  }
  g_script_variables.RemoveAll();
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CompileScript)->Arg(10 << 10)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

void BM_CountLinesReference(benchmark::State& state) {
  const std::string text = GeneratedScript(2 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(std::count(text.begin(), text.end(), '\n'));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CountLinesReference)->Unit(benchmark::kMillisecond);

}  // namespace
