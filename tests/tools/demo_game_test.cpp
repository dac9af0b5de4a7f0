// The bundled demo game against the engine: its converted scripts compile with the script
// library, every label they jump to is there, every picture and sound the script names (by
// the game's naming rules) and every fixed name the game reads is in the generated archives,
// the pictures decode with the engine's decoders at the sizes their screens use, the sounds
// loop on whole stream segments, and the story uses every command of the language.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/exception.h"
#include "draw/picture_decoders.h"
#include "saftool/saf_writer.h"
#include "script/script_error.h"
#include "script/script_state.h"
#include "script/variables.h"
#include "sound/wave_slots.h"
#include "support/harness.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// One generated archive, its files by upper-cased path.
struct Archive {
  std::map<std::string, std::vector<uint8_t>> files;
  bool Has(const std::string& path) const { return files.count(Upper(path)) != 0; }
  // A picture by base name, as the game's loader looks for it.
  bool HasPicture(const std::string& base) const {
    return Has(base + ".gdt") || Has(base + ".tif") || Has(base + ".png");
  }
  const std::vector<uint8_t>& Get(const std::string& path) const { return files.at(Upper(path)); }
};

Archive Load(const char* name) {
  Archive archive;
  std::string path = std::string(QUORAL_DEMO_DIR) + "/" + name;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    ADD_FAILURE() << "missing " << path << " (the demo_archives target makes it)";
    return archive;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  uint16_t version = 0;
  std::vector<saf::ListedFile> files;
  std::string error;
  EXPECT_TRUE(saf::ReadArchive(bytes, version, files, error)) << name << ": " << error;
  EXPECT_EQ(version, 0x0501) << name;
  for (saf::ListedFile& file : files) {
    std::replace(file.path.begin(), file.path.end(), '\\', '/');
    archive.files[Upper(file.path)] = std::move(file.data);
  }
  return archive;
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class DemoGameTest : public support::EngineTest {
 protected:
  static void SetUpTestSuite() {
    system_ = new Archive(Load("system.saf"));
    script_ = new Archive(Load("script.saf"));
    sound_ = new Archive(Load("sound.saf"));
  }
  static void TearDownTestSuite() {
    delete system_;
    delete script_;
    delete sound_;
  }

  void SetUp() override {
    EngineTest::SetUp();
    g_script_variables.RemoveAll();
  }
  void TearDown() override {
    g_script_variables.RemoveAll();
    EngineTest::TearDown();
  }

  // Reads the branch table and compiles the start script into group, as a run of the game
  // does; false (with the error) when either fails.
  bool Compile(ScriptStateGroup& group) {
    if (!script_->Has("iv.txt") || !script_->Has("_start.txt")) {
      ADD_FAILURE() << "the scripts are not in script.saf";
      return false;
    }
    try {
      group.ReadBranchTable(Text(script_->Get("iv.txt")), "iv.txt");
      group.Compile(Text(script_->Get("_start.txt")), "_start.txt");
    } catch (const ExceptionHandle& e) {
      ADD_FAILURE() << e.source << "(" << e.line << "): " << e.message;
      return false;
    }
    return true;
  }

  static Archive* system_;
  static Archive* script_;
  static Archive* sound_;
};

Archive* DemoGameTest::system_ = nullptr;
Archive* DemoGameTest::script_ = nullptr;
Archive* DemoGameTest::sound_ = nullptr;

const char* const kSelectButtons[] = {"A", "B", "C", "D", "AB", "CD"};

TEST_F(DemoGameTest, ScriptsCompileAndEveryLabelTheyNameIsAfterAPageBreak) {
  ScriptStateGroup group;
  ASSERT_TRUE(Compile(group));
  std::set<std::string> labels;
  for (ScriptState* node = group.first_state(); node; node = node->next_state()) {
    if (node->type == kNodeJmp || node->type == kNodeRjp || node->type == kNodeSel) labels.insert(node->ArgText(0));
    if (node->type == kNodePjp) labels.insert(node->ArgText(2));
  }
  for (OwnedListNode* d = group.branch_defaults.head(); d; d = d->next()) {
    const auto* entry = static_cast<const BranchDefault*>(d);
    if (!entry->label.empty()) labels.insert(entry->label);
  }
  for (OwnedListNode* r = group.branch_records.head(); r; r = r->next())
    labels.insert(static_cast<const BranchRecord*>(r)->label);
  EXPECT_GT(labels.size(), 20u);
  for (const std::string& label : labels) {
    try {
      EXPECT_NE(group.FindLabel(label), nullptr) << "label " << label;
    } catch (const TextScript::ScriptError2& e) {
      ADD_FAILURE() << "label " << label << ": " << e.message;
    }
  }
}

TEST_F(DemoGameTest, EveryPictureAndSoundTheScriptNamesIsInTheArchives) {
  ScriptStateGroup group;
  ASSERT_TRUE(Compile(group));
  std::set<std::string> pictures, sounds, thumbnails;
  for (ScriptState* node = group.first_state(); node; node = node->next_state()) {
    const std::string a = node->ArgText(0) ? node->ArgText(0) : "";
    switch (node->type) {
      case kNodeGrp:
        if (a == "BLACK" || a == "WHITE") break;
        ASSERT_EQ(a.size(), 7u) << "event picture code " << a;
        pictures.insert(a.substr(0, 3) + "0000");
        for (int k = 0; k < 4; ++k) {
          if (a[size_t(3 + k)] == '0') continue;
          std::string overlay = a.substr(0, 3) + "0000";
          overlay[size_t(3 + k)] = a[size_t(3 + k)];
          pictures.insert(overlay);
        }
        thumbnails.insert("thumb/G" + a.substr(0, 3) + "_1.tif");
        break;
      case kNodeChr:
      case kNodeChl:
        ASSERT_EQ(a.size(), 7u) << "character code " << a;
        if (a.substr(1, 2) != "00") pictures.insert("H" + a.substr(1, 2) + "0000");
        if (a.substr(3, 2) != "00") pictures.insert(a.substr(0, 1) + "00" + a.substr(3, 2) + "00");
        if (a.substr(5, 2) != "00") pictures.insert(a.substr(0, 1) + "0000" + a.substr(5, 2));
        break;
      case kNodeWav:
        if (a != "00") sounds.insert("bgm/" + a + ".ogg");
        break;
      case kNodeVoi:
        if (a != "00") sounds.insert("voice/" + a + ".ogg");
        break;
      case kNodeS1a:
      case kNodeS1b:
      case kNodeS2a:
      case kNodeS2b: sounds.insert("se/" + a + ".ogg"); break;
      case kNodeSsl:
        pictures.insert("turnbg");
        pictures.insert("select/selbg");
        for (const char* b : kSelectButtons) {
          pictures.insert(std::string("select/SEL_") + b + "_0");
          pictures.insert(std::string("select/SEL_") + b + "_1");
        }
        break;
      default: break;
    }
  }
  EXPECT_GT(pictures.size(), 30u);
  EXPECT_GT(sounds.size(), 20u);
  for (const std::string& p : pictures) EXPECT_TRUE(script_->HasPicture(p)) << "picture " << p;
  for (const std::string& t : thumbnails) EXPECT_TRUE(script_->Has(t)) << "thumbnail " << t;
  for (const std::string& s : sounds) EXPECT_TRUE(sound_->Has(s)) << "sound " << s;
}

TEST_F(DemoGameTest, EveryFixedNameTheGameReadsIsInTheArchives) {
  EXPECT_TRUE(system_->HasPicture("SYSTEM"));
  EXPECT_TRUE(system_->Has("SUBMIT.WAV"));
  EXPECT_TRUE(system_->Has("CANCEL.WAV"));
  for (const char* p : {"brand", "title/title", "title/end", "turnbg", "select/selbg"})
    EXPECT_TRUE(script_->HasPicture(p)) << p;
  for (const char* b : kSelectButtons) {
    EXPECT_TRUE(script_->HasPicture(std::string("select/SEL_") + b + "_0")) << b;
    EXPECT_TRUE(script_->HasPicture(std::string("select/SEL_") + b + "_1")) << b;
  }
  EXPECT_TRUE(sound_->Has("bgm/BGM01.ogg"));   // the title music
  EXPECT_TRUE(sound_->Has("voice/A017.ogg"));  // the sound dialog's voice test
  EXPECT_TRUE(sound_->Has("se/SE_A01.ogg"));   // the sound dialog's effect test
}

struct Rect {
  int left, top, right, bottom;
  bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

TEST_F(DemoGameTest, TheSystemPictureDrawsOnlyInsideTheRectanglesTheGameCutsFromIt) {
  const std::vector<uint8_t>& png = system_->Get("SYSTEM.png");
  DibBlock dib = DecodePNG(png.data(), png.size());
  ASSERT_TRUE(dib);
  const int width = dib.header()->width, height = dib.header()->height;
  // Bottom-up rows of blue, green, red, alpha.
  auto alpha = [&](int x, int y) { return dib.bits()[(size_t(height - 1 - y) * width + size_t(x)) * 4 + 3]; };
  const Rect pieces[] = {
      {0, 16, 128, 32},      // the two wait cursors, four frames each
      {0, 40, 800, 240},     // the message frame
      {72, 240, 656, 364},   // the choice panels for one, two and three choices
      {0, 240, 32, 808},     // the backlog's scroll track
      {32, 240, 56, 272},    // its thumb
      {752, 288, 800, 408},  // the five window buttons
      {752, 408, 776, 432},  // the page icon
  };
  int stray = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!alpha(x, y)) continue;
      bool inside = false;
      for (const Rect& r : pieces) inside = inside || r.Holds(x, y);
      if (!inside && stray++ < 5) ADD_FAILURE() << "drawn outside every piece at " << x << ", " << y;
    }
  }
  EXPECT_EQ(stray, 0);
  auto drawn = [&](const Rect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += alpha(x, y) != 0;
    return n;
  };
  for (int frame = 0; frame < 8; ++frame) EXPECT_GT(drawn({frame * 16, 16, frame * 16 + 16, 32}), 0) << frame;
  for (int button = 0; button < 5; ++button)
    EXPECT_GT(drawn({752, 288 + button * 24, 800, 312 + button * 24}), 0) << button;
  EXPECT_GT(drawn({752, 408, 776, 432}), 0);
  EXPECT_GT(drawn({32, 240, 56, 272}), 0);
  // Each cut of the choice panels (to 280, 322, 364) ends on a whole pill: the rows between
  // the pills stay empty, and each pill has its own pixels.
  for (int pill = 0; pill < 3; ++pill) EXPECT_GT(drawn({72, 240 + pill * 42, 656, 280 + pill * 42}), 0) << pill;
  EXPECT_EQ(drawn({72, 280, 656, 282}), 0);
  EXPECT_EQ(drawn({72, 322, 656, 324}), 0);
  // The message frame is white where it is drawn: the game keeps only the bits of the
  // player's base colour from it.
  for (int y = 40; y < 240; ++y) {
    for (int x = 0; x < 800; ++x) {
      const uint8_t* p = dib.bits() + (size_t(height - 1 - y) * width + size_t(x)) * 4;
      if (p[3] && (p[0] != 0xFF || p[1] != 0xFF || p[2] != 0xFF)) {
        ADD_FAILURE() << "the message frame is not white at " << x << ", " << y;
        return;
      }
    }
  }
}

struct PictureSize {
  const char* name;
  int32_t width, height;
};

TEST_F(DemoGameTest, PicturesDecodeWithTheEnginesDecodersAtTheSizesTheirScreensUse) {
  const std::vector<uint8_t>& system_picture = system_->Get("SYSTEM.png");
  DibBlock dib = DecodePNG(system_picture.data(), system_picture.size());
  ASSERT_TRUE(dib);
  EXPECT_GE(dib.header()->width, 800);   // the window buttons end at x 800
  EXPECT_GE(dib.header()->height, 808);  // the backlog track ends at y 808
  EXPECT_EQ(dib.header()->bit_count, 32);

  // The selection buttons are their hit rectangles; everything else fills the screen, except
  // the standing characters, which are placed at their letter's x.
  const PictureSize sizes[] = {{"select/SEL_A_0", 170, 300},  {"select/SEL_AB_0", 356, 300},
                               {"select/SEL_CD_1", 356, 300}, {"select/SEL_D_1", 170, 300},
                               {"A000100", 384, 600},         {"B000004", 384, 600}};
  for (const PictureSize& s : sizes) {
    const std::vector<uint8_t>& bytes = script_->Get(std::string(s.name) + ".png");
    DibBlock picture = DecodePNG(bytes.data(), bytes.size());
    ASSERT_TRUE(picture) << s.name;
    EXPECT_EQ(picture.header()->width, s.width) << s.name;
    EXPECT_EQ(picture.header()->height, s.height) << s.name;
  }
  int scenes = 0, thumbnails = 0;
  for (const auto& [path, bytes] : script_->files) {
    if (path.ends_with(".TIF")) {
      DibBlock thumb = LoadTiffToDib(bytes.data(), bytes.size());
      EXPECT_TRUE(thumb) << path;
      ++thumbnails;
      continue;
    }
    if (!path.ends_with(".PNG")) continue;
    DibBlock picture = DecodePNG(bytes.data(), bytes.size());
    ASSERT_TRUE(picture) << path;
    EXPECT_EQ(picture.header()->bit_count, 32) << path;
    bool full_screen = path.starts_with("H") || path.starts_with("EV") || path.starts_with("TITLE/") ||
                       path == "BRAND.PNG" || path == "TURNBG.PNG" || path == "SELECT/SELBG.PNG";
    if (full_screen) {
      EXPECT_EQ(picture.header()->width, 800) << path;
      EXPECT_EQ(picture.header()->height, 600) << path;
      ++scenes;
    }
  }
  EXPECT_GT(scenes, 15);
  EXPECT_GE(thumbnails, 4);
}

// The frames of an Ogg Vorbis file, or -1 when vorbisfile cannot open it.
int64_t OggFrames(const std::vector<uint8_t>& bytes, int* rate, int* channels) {
  struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
  } reader{&bytes};
  ov_callbacks callbacks{};
  callbacks.read_func = [](void* out, size_t size, size_t count, void* data) -> size_t {
    auto* r = static_cast<Reader*>(data);
    size_t n = std::min(size * count, r->bytes->size() - r->at);
    std::memcpy(out, r->bytes->data() + r->at, n);
    r->at += n;
    return size ? n / size : 0;
  };
  callbacks.seek_func = [](void* data, ogg_int64_t offset, int whence) -> int {
    auto* r = static_cast<Reader*>(data);
    int64_t base = whence == SEEK_CUR ? int64_t(r->at) : whence == SEEK_END ? int64_t(r->bytes->size()) : 0;
    if (base + offset < 0 || base + offset > int64_t(r->bytes->size())) return -1;
    r->at = size_t(base + offset);
    return 0;
  };
  callbacks.tell_func = [](void* data) -> long { return long(static_cast<Reader*>(data)->at); };
  OggVorbis_File file;
  if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return -1;
  vorbis_info* info = ov_info(&file, -1);
  *rate = int(info->rate), *channels = info->channels;
  int64_t frames = ov_pcm_total(&file, -1);
  ov_clear(&file);
  return frames;
}

TEST_F(DemoGameTest, LoopingSoundsEndOnAWholeStreamSegmentSoTheyJoinWithoutSilence) {
  // A looping stream is padded with silence to the end of the segment in which it ends; a
  // segment holds rate x StreamSize / 8 frames, and the default StreamSize is 4.
  int checked = 0;
  for (const auto& [path, bytes] : sound_->files) {
    int rate = 0, channels = 0;
    int64_t frames = OggFrames(bytes, &rate, &channels);
    ASSERT_GT(frames, 0) << path;
    bool loops = path.starts_with("BGM/") || path == "SE/SE_RAIN.OGG" || path == "SE/SE_SEMI.OGG";
    if (loops) {
      EXPECT_EQ(frames % (rate * 4 / 8), 0) << path << " has " << frames << " frames at " << rate << " Hz";
      ++checked;
    }
  }
  EXPECT_GE(checked, 7);
  for (const char* name : {"SUBMIT.WAV", "CANCEL.WAV"}) {
    const std::vector<uint8_t>& wave = system_->Get(name);
    plat::AudioFormat format{};
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(ParseWave(wave.data(), uint32_t(wave.size()), &format, &data, &size), 1) << name;
    EXPECT_GT(size, 0u) << name;
  }
}

TEST_F(DemoGameTest, TheStoryUsesEveryCommandOfTheLanguage) {
  ScriptStateGroup group;
  ASSERT_TRUE(Compile(group));
  std::set<int> types;
  std::set<char> pst_ops, pjp_ops;
  std::set<int> choice_groups;
  for (ScriptState* node = group.first_state(); node; node = node->next_state()) {
    types.insert(node->type);
    if (node->type == kNodePst) pst_ops.insert(char(node->op));
    if (node->type == kNodePjp) pjp_ops.insert(char(node->op));
    if (node->type == kNodeSel && (!node->prev_state() || node->prev_state()->type != kNodeSel)) {
      int n = 0;
      for (ScriptState* s = node; s && s->type == kNodeSel; s = s->next_state()) ++n;
      choice_groups.insert(n);
    }
  }
  const int all[] = {kNodeMessage,   kNodeGrp, kNodeChr, kNodeChl, kNodeLab, kNodeWav, kNodePst, kNodeSel, kNodeRms,
                     kNodeClm,       kNodeLgr, kNodeVoi, kNodeJmp, kNodeRjp, kNodePjp, kNodeRsp, kNodeRst, kNodeRsx,
                     kNodeSfs,       kNodeDon, kNodeDof, kNodeTof, kNodeIvg, kNodeSsl, kNodeEnd, kNodeSed, kNodeDgr,
                     kNodePageBreak, kNodeFls, kNodeS1a, kNodeS1b, kNodeS1m, kNodeS2a, kNodeS2b, kNodeS2m};
  for (int type : all) EXPECT_TRUE(types.count(type)) << "node type " << type;
  EXPECT_EQ(pst_ops, (std::set<char>{'=', '+', '-'}));
  EXPECT_EQ(pjp_ops, (std::set<char>{'=', '<', '>'}));
  EXPECT_EQ(choice_groups, (std::set<int>{1, 2, 3}));
  // The script's own text shows the other forms: "@" voices and the three comment styles.
  const std::string text = Text(script_->Get("_start.txt"));
  EXPECT_NE(text.find("\n@"), std::string::npos);
  EXPECT_NE(text.find("////"), std::string::npos);
  EXPECT_NE(text.find("\n\x81\x94"), std::string::npos);  // a full-width sharp line
}

}  // namespace
