// The LZSS decoder on any input with a bounded output, and the encoder's round trip.
#include <cstdint>
#include <vector>

#include "archive/archive.h"
#include "fuzz/fuzz_support.h"
#include "saftool/saf_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DrainLogsAfterInput drain;
  if (size < 2) return 0;
  size_t room = size_t(data[0] | data[1] << 8);
  std::vector<uint8_t> out(room);
  if (LzssDecode(out.data(), out.size(), data + 2, size - 2) > room) __builtin_trap();

  std::vector<uint8_t> input(data + 2, data + size);
  std::vector<uint8_t> packed = saf::LzssEncode(input);
  std::vector<uint8_t> back(input.size());
  if (LzssDecode(back.data(), back.size(), packed.data(), packed.size()) != input.size() || back != input)
    __builtin_trap();
  return 0;
}
