// Whole-file loading from archives against doing the same by hand, and lookups in a large
// directory against a plain map.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <map>
#include <memory>
#include <random>
#include <string>

#include "archive/archive.h"
#include "platform/files.h"
#include "saftool/saf_writer.h"

namespace {

// The benchmarks share one Fixture, which Get builds on first use: it writes two archives to
// temporary files, opens them and notes where two entries' stored bytes lie. The load benchmarks
// go through SourceLoadFile, and their references read the same bytes directly from the file at
// the noted offsets, with uncompress for the packed entry. The two lookup benchmarks walk the same
// names in the same order. Get is called ahead of each timed loop, so building the fixture is not
// measured.
constexpr size_t kEntryBytes = 1900 * 1024;

struct Fixture {
  std::string path = "/tmp/quoral_archive_bench_" + std::to_string(getpid()) + ".saf";
  std::string big_path = "/tmp/quoral_archive_bench_dir_" + std::to_string(getpid()) + ".saf";
  Source* archive = nullptr;
  Source* big = nullptr;
  std::unique_ptr<plat::ReadFile> file;
  uint64_t zlib_offset = 0, raw_offset = 0;
  uint32_t zlib_stored = 0;
  std::vector<std::string> names;
  std::map<std::string, int> reference;

  Fixture() {
    // Text-like data that packs about as well as the game's scripts and pictures.
    std::mt19937 rng(1);
    std::vector<uint8_t> data(kEntryBytes);
    // About one byte in eight is random and the rest repeat a 12-character phrase by position, so
    // byte 14 is normally the phrase's character 2, 'g'. The fixed seed gives the same data on
    // each run.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(rng() % 8 == 0 ? rng() : "engine data "[i % 12]);
    std::vector<saf::FileToPack> files = {{"big.raw", data, saf::Packing::kRaw},
                                          {"big.zlb", data, saf::Packing::kZlib}};
    std::vector<uint8_t> bytes;
    std::string error;
    saf::BuildArchive(0x0501, files, bytes, error);
    plat::WriteFileAtomic(path, bytes);
    archive = OpenArchive(path.c_str());
    // Tell and GetEntrySize describe the entry opened last, so both values must be taken before
    // big.raw is opened.
    archive->OpenEntry("big.zlb");
    zlib_offset = archive->Tell();
    zlib_stored = archive->GetEntrySize();
    archive->OpenEntry("big.raw");
    raw_offset = archive->Tell();
    file = plat::ReadFile::Open(path);

    std::vector<saf::FileToPack> many;
    for (int d = 0; d < 100; ++d)
      for (int f = 0; f < 99; ++f) {
        std::string name = "dir" + std::to_string(d) + "/file" + std::to_string(f) + ".txt";
        many.push_back({name, {uint8_t(f)}, saf::Packing::kRaw});
        // The 100 x 99 loops give 9900 distinct names, and the map gets the same set as the
        // archive.
        names.push_back(name);
        reference[name] = f;
      }
    saf::BuildArchive(0x0501, many, bytes, error);
    plat::WriteFileAtomic(big_path, bytes);
    big = OpenArchive(big_path.c_str());
  }
  ~Fixture() {
    SourceCloseAndRelease(archive);
    SourceCloseAndRelease(big);
    plat::RemoveFile(path);
    plat::RemoveFile(big_path);
  }
};

// The static is built once and destroyed at normal exit, which closes the archives and removes the
// temporary files.
Fixture& Get() {
  static Fixture fixture;
  return fixture;
}

void BM_SourceLoadFileZlib(benchmark::State& state) {
  Fixture& f = Get();
  for (auto _ : state) {
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data(SourceLoadFile(f.archive, "big.zlb", {}, &size));
    benchmark::DoNotOptimize(data.get());
  }
}
BENCHMARK(BM_SourceLoadFileZlib);

void BM_ReferenceReadAndUncompress(benchmark::State& state) {
  Fixture& f = Get();
  for (auto _ : state) {
    std::vector<uint8_t> input(f.zlib_stored);
    f.file->ReadAt(f.zlib_offset, input.data(), input.size());
    std::unique_ptr<uint8_t[]> out(new uint8_t[kEntryBytes]);
    // uncompress takes the buffer's capacity in size and writes the unpacked length back, so it is
    // set again in each iteration.
    uLongf size = kEntryBytes;
    uncompress(out.get(), &size, input.data(), uLong(input.size()));
    benchmark::DoNotOptimize(out.get());
  }
}
BENCHMARK(BM_ReferenceReadAndUncompress);

void BM_SourceLoadFileRaw(benchmark::State& state) {
  Fixture& f = Get();
  for (auto _ : state) {
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data(SourceLoadFile(f.archive, "big.raw", {}, &size));
    benchmark::DoNotOptimize(data.get());
  }
}
BENCHMARK(BM_SourceLoadFileRaw);

void BM_ReferencePositionedRead(benchmark::State& state) {
  Fixture& f = Get();
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> out(new uint8_t[kEntryBytes]);
    f.file->ReadAt(f.raw_offset, out.get(), kEntryBytes);
    benchmark::DoNotOptimize(out.get());
  }
}
BENCHMARK(BM_ReferencePositionedRead);

void BM_LookupIn10000Entries(benchmark::State& state) {
  Fixture& f = Get();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SourceExists(f.big, f.names[i]));
    // 7919 shares no factor with 9900, so each name is visited once before any repeats, in
    // scattered order: 0, 7919, 5938, 3957.
    i = (i + 7919) % f.names.size();
  }
}
BENCHMARK(BM_LookupIn10000Entries);

void BM_ReferenceMapLookup(benchmark::State& state) {
  Fixture& f = Get();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.reference.find(f.names[i]));
    // The step matches the archive lookup, so both are asked for the same sequence of names.
    i = (i + 7919) % f.names.size();
  }
}
BENCHMARK(BM_ReferenceMapLookup);

}  // namespace
