// Runs a fuzz entry point over its corpus and a fixed number of deterministic mutations of
// it (byte flips, insertions, deletions, truncations, splices), without libFuzzer. As
// libFuzzer's -rss_limit_mb does, it fails when the process grows past a memory limit, and it
// fails when an input leaves entries in the headless backend's logs (a long run would grow
// them without bound).
// Usage: mutate_NAME CORPUS_DIR ITERATIONS RSS_LIMIT_MB
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "platform/call_log.h"
#include "platform/headless/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Mutate(const Bytes& in, const std::vector<Bytes>& corpus, std::mt19937& rng) {
  Bytes b = in;
  int edits = 1 + int(rng() % 4);
  for (int e = 0; e < edits; ++e) {
    size_t pos = b.empty() ? 0 : rng() % b.size();
    switch (rng() % 6) {
      case 0:
        if (!b.empty()) b[pos] ^= uint8_t(1u << (rng() % 8));
        break;
      case 1:
        if (!b.empty()) b[pos] = uint8_t(rng());
        break;
      case 2: b.insert(b.begin() + long(pos), uint8_t(rng())); break;
      case 3:
        if (!b.empty()) b.erase(b.begin() + long(pos));
        break;
      case 4: b.resize(pos); break;
      case 5: {
        const Bytes& other = corpus[rng() % corpus.size()];
        if (other.empty()) break;
        size_t from = rng() % other.size();
        b.insert(b.begin() + long(pos), other.begin() + long(from), other.end());
        break;
      }
    }
    // Interesting values where formats keep sizes and counts.
    if (b.size() >= 4 && rng() % 8 == 0) {
      static const uint32_t kValues[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
      uint32_t v = kValues[rng() % 9];
      size_t at = rng() % (b.size() - 3);
      for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
  }
  return b;
}

// Resident memory of this process in megabytes.
long ResidentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

void Run(const Bytes& b, long rss_limit_mb) {
  LLVMFuzzerTestOneInput(b.data(), b.size());
  if (!plat::PeekCallLog().empty() || !plat::headless::TakeDebugOutput().empty()) {
    std::fprintf(stderr, "an input left entries in the headless logs: the target must drain them\n");
    std::exit(1);
  }
  if (long rss = ResidentMegabytes(); rss > rss_limit_mb) {
    std::fprintf(stderr, "out of memory: %ld MB resident, the limit is %ld MB\n", rss, rss_limit_mb);
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR ITERATIONS RSS_LIMIT_MB\n", argv[0]);
    return 2;
  }
  const long rss_limit_mb = std::atol(argv[3]);
  std::vector<Bytes> corpus;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (corpus.empty()) corpus.emplace_back();
  for (const Bytes& b : corpus) Run(b, rss_limit_mb);
  std::mt19937 rng(20261218);
  long iterations = std::atol(argv[2]);
  for (long i = 0; i < iterations; ++i) Run(Mutate(corpus[size_t(i) % corpus.size()], corpus, rng), rss_limit_mb);
  std::printf("%zu corpus files and %ld mutations ran clean\n", corpus.size(), iterations);
  return 0;
}
