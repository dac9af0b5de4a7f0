// The demo's scripts: read from demo/script in UTF-8 and converted once to Shift-JIS (CP932),
// the engine's encoding, through glibc's iconv.
#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "demogen/assets.h"

namespace demogen {

namespace {

std::vector<uint8_t> ToCp932(const std::string& utf8, const std::string& name) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == iconv_t(-1)) throw std::runtime_error("iconv has no CP932");
  std::vector<uint8_t> out(utf8.size() * 2 + 16);
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* to = reinterpret_cast<char*>(out.data());
  size_t to_left = out.size();
  size_t result = iconv(cd, &in, &in_left, &to, &to_left);
  iconv_close(cd);
  if (result == size_t(-1)) {
    // Every character of the demo must exist in Shift-JIS; say where one does not.
    size_t at = utf8.size() - in_left;
    size_t line = 1 + size_t(std::count(utf8.begin(), utf8.begin() + long(at), '\n'));
    throw std::runtime_error(name + ":" + std::to_string(line) + ": not convertible to Shift-JIS");
  }
  out.resize(out.size() - to_left);
  return out;
}

}  // namespace

std::vector<Asset> ConvertScripts(const std::string& folder) {
  std::vector<Asset> out;
  for (const char* name : {"_start.txt", "iv.txt"}) {
    std::filesystem::path path = std::filesystem::path(folder) / name;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    out.push_back({name, ToCp932(text.str(), path.string())});
  }
  return out;
}

}  // namespace demogen
