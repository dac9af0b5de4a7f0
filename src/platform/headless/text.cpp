// The headless font list: a fixed set of families, the same on every machine, shaped like a
// Japanese Windows installation's (the Windows names with their vertical "@" variants, which
// the engine must skip, and the IPA families the Windows names map to).
#include "platform/text.h"

#include <string_view>

#include "platform/text_ops.h"

namespace plat {
namespace {

struct FixedFamily {
  std::u8string_view name;
  uint8_t pitch;
};

constexpr FixedFamily kFamilies[] = {
    {u8"ＭＳ ゴシック", kFixedPitch},       {u8"@ＭＳ ゴシック", kFixedPitch},   {u8"ＭＳ Ｐゴシック", kVariablePitch},
    {u8"@ＭＳ Ｐゴシック", kVariablePitch}, {u8"ＭＳ 明朝", kFixedPitch},        {u8"@ＭＳ 明朝", kFixedPitch},
    {u8"IPAゴシック", kFixedPitch},         {u8"IPA Pゴシック", kVariablePitch}, {u8"IPA明朝", kFixedPitch},
    {u8"IPA P明朝", kVariablePitch},
};

void ListFamilies(std::vector<FontFamilyInfo>* out) {
  out->clear();
  for (const FixedFamily& f : kFamilies) {
    FontFamilyInfo info;
    info.face_name.assign(reinterpret_cast<const char*>(f.name.data()), f.name.size());
    info.full_name = info.face_name;
    info.style = "Regular";
    info.char_set = kShiftJisCharset;
    info.pitch_and_family = f.pitch;
    info.font_type = kTrueTypeFontType;
    out->push_back(std::move(info));
  }
}

}  // namespace

const TextOps kHeadlessTextOps = {ListFamilies};

}  // namespace plat
