// The settings file: the profile reader and writer, the keys' conversions and the write-back.
#include "base/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/sjis.h"
#include "support/harness.h"

namespace {

// Checks the settings at two levels: the profile functions that find and replace values in the
// file's text, and the code that converts those values into the shared settings and writes them
// back. A typical test writes a small file, reads it into g_game_settings and g_settings, then
// compares fields or the whole rewritten text. These globals outlive a test, so the Settings
// fixture clears them before each one, and some tables clear them again for each row. Functions
// placed in g_settings_providers take precedence over the stored values at the write-back.
std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }
std::string Text(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

// Reads at most 1 MiB (1 << 20 bytes). A failed read is recorded as a test failure, but the text
// is still returned, so the caller's comparison runs too.
std::string ReadBack(const std::string& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(plat::ReadWholeFile(path, bytes, 1 << 20));
  return Text(bytes);
}

// The ASSERT ends only this helper: after a failed write the calling test goes on and its later
// checks may fail as well.
void Write(const std::string& path, std::string_view text) { ASSERT_TRUE(plat::WriteFileAtomic(path, Bytes(text))); }

class Profile : public support::EngineTest {};

TEST_F(Profile, LookupFollowsTheWindowsRules) {
  // Names match without regard to case or surrounding blanks, and the first of two equal keys
  // wins. One matching pair of quotes is removed and the blanks inside it stay, while a lone quote
  // belongs to the value. CRLF, LF, CR and the end of the text each end a line.
  const std::string ini =
      "stray=before any section\r\n"
      "; comment=not a key\r\n"
      "[other]\r\n"
      "Key=other section\r\n"
      "  [ Quoral ]  \r\n"
      "  key  =  spaced value  \r\n"
      "KEY=second, never seen\r\n"
      "dq=\"  quoted  \"\r\n"
      "sq='single'\r\n"
      "half=\"open\r\n"
      "empty=\r\n"
      "lf=unix\n"
      "cr=old mac\r"
      "last=no line end";
  std::vector<uint8_t> b = Bytes(ini);
  // An empty optional means the key was not found, which differs from "empty=", a key that exists
  // with an empty value.
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> want;
  } cases[] = {
      {"QUORAL", "KEY", "spaced value"}, {"quoral", "Key", "spaced value"},
      {"other", "key", "other section"}, {"QUORAL", "dq", "  quoted  "},
      {"QUORAL", "sq", "single"},        {"QUORAL", "half", "\"open"},
      {"QUORAL", "empty", ""},           {"QUORAL", "lf", "unix"},
      {"QUORAL", "cr", "old mac"},       {"QUORAL", "last", "no line end"},
      {"QUORAL", "stray", std::nullopt}, {"QUORAL", "; comment", std::nullopt},
      {"missing", "key", std::nullopt},  {"QUORAL", "nothing", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::FindProfileValue(b, c.section, c.key), c.want) << c.section << "/" << c.key;
  }
}

TEST_F(Profile, GetCutsAtACharacterBoundaryAndFallsBackToTheDefault) {
  std::string path = InFolder("p.ini");
  EXPECT_EQ(plat::GetProfileString(path, "S", "k", "dflt"), "dflt");  // no file
  std::string kana;
  for (int i = 0; i < 200; ++i) kana += SJIS(u8"あ");
  Write(path, "[S]\r\nk=x" + kana + "\r\n");
  // The stored value has 1 + 200 * 2 = 401 bytes, well over what the call returns.
  std::string got = plat::GetProfileString(path, "S", "k", "dflt");
  EXPECT_EQ(got.size(), 255u);  // 'x' and 127 two-byte characters
  EXPECT_EQ(got, "x" + kana.substr(0, 254));
  EXPECT_EQ(plat::GetProfileString(path, "S", "other", "dflt"), "dflt");
}

TEST_F(Profile, WritesChangeOneLineAndKeepTheRest) {
  // Only the text after '=' is replaced, so "mainvolume = 10" becomes "mainvolume =77", with the
  // key's spelling kept and the blank after '=' gone. A new key goes after the section's last
  // entry, before any blank line that follows, and takes the file's own line ending, or CRLF if
  // there is none to copy. If a section name occurs twice, only the first is used, even when the
  // second already has the key.
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    std::string after;
  } cases[] = {
      {"replace keeps spelling and CRLF", "; top\r\n[Q]\r\nmainvolume = 10\r\nx=1\r\n", "Q", "MainVolume",
       "; top\r\n[Q]\r\nmainvolume =77\r\nx=1\r\n"},
      {"new key after the last entry, LF kept", "[Q]\nx=1\n\n[R]\ny=2\n", "q", "k", "[Q]\nx=1\nk=77\n\n[R]\ny=2\n"},
      {"new key in an empty section without line end", "[Q]", "Q", "k", "[Q]\r\nk=77\r\n"},
      {"new section at the end", "[R]\r\ny=2", "Q", "k", "[R]\r\ny=2\r\n[Q]\r\nk=77\r\n"},
      {"empty file", "", "Q", "k", "[Q]\r\nk=77\r\n"},
      {"first of two sections", "[Q]\r\n[q]\r\nk=1\r\n", "Q", "k", "[Q]\r\nk=77\r\n[q]\r\nk=1\r\n"},
  };
  for (const Case& c : cases) {
    // The function takes bytes and returns new ones, so these cases need no file.
    EXPECT_EQ(Text(plat::SetProfileValue(Bytes(c.before), c.section, c.key, "77")), c.after) << c.name;
  }
}

TEST_F(Profile, WriteCreatesTheFileAndRefusesLineBreaks) {
  std::string path = InFolder("new.ini");
  ASSERT_TRUE(plat::WriteProfileString(path, "QUORAL", "A", "1"));
  ASSERT_TRUE(plat::WriteProfileString(path, "QUORAL", "B", "2"));
  EXPECT_EQ(ReadBack(path), "[QUORAL]\r\nA=1\r\nB=2\r\n");
  // A line break in a value would turn the rest of it into a line of its own, here a new section
  // header, so the write is refused and the file must stay as it was.
  EXPECT_FALSE(plat::WriteProfileString(path, "QUORAL", "A", "1\r\n[evil]"));
  EXPECT_FALSE(plat::WriteProfileString(path, "QUORAL", "A\n", "1"));
  EXPECT_EQ(ReadBack(path), "[QUORAL]\r\nA=1\r\nB=2\r\n");
  EXPECT_FALSE(plat::IsRegularFile(path + ".tmp"));
  // A folder where the file should be is left alone.
  ASSERT_TRUE(plat::MakeDirectory(InFolder("dir.ini")));
  EXPECT_FALSE(plat::WriteProfileString(InFolder("dir.ini"), "QUORAL", "A", "1"));
}

class Settings : public support::EngineTest {
 protected:
  // The base fixture is set up first; then the globals are cleared, so values left by an earlier
  // test cannot pass for results of this one.
  void SetUp() override {
    support::EngineTest::SetUp();
    ResetGlobals();
  }
  static void ResetGlobals() {
    g_game_settings = {};
    g_settings = {};
    g_settings_providers = {};
  }
  // The providers are removed before the base fixture is torn down, so none of this test's
  // functions can be called during or after that.
  void TearDown() override {
    g_settings_providers = {};
    support::EngineTest::TearDown();
  }
  std::string path() const { return InFolder("quoral.ini"); }
};

TEST_F(Settings, AMissingFileGivesEveryDefault) {
  // Both fields start with values other than their defaults, so the checks pass only if the read
  // really assigns the default for a missing key.
  g_game_settings.FullScreen = 1;
  g_game_settings.MainVolume = 3;
  // Stands for the command line, which a file without Options must leave unchanged.
  std::string line = "prog";
  ReadSettingsFile(path(), line);
  const GameSettings& gs = g_game_settings;
  EXPECT_EQ(gs.FullScreen, 0);  // the default "2" means window mode
  EXPECT_EQ(gs.DisplaySpeed, 0);
  EXPECT_EQ(gs.TextSkip1, 1);
  EXPECT_EQ(gs.TextSkip2, 1);
  EXPECT_EQ(std::vector<int>(gs.BaseColor, gs.BaseColor + 4), (std::vector<int>{64, 64, 240, 160}));
  EXPECT_STREQ(gs.FontName, SJIS(u8"ＭＳ 明朝"));
  EXPECT_EQ(gs.EnableVoice + gs.EnableBgm + gs.EnableSe, 3);
  EXPECT_EQ(gs.MainVolume, 50);
  EXPECT_EQ(gs.SeVolume, 50);
  const ProcessSettings& s = g_settings;
  EXPECT_EQ(s.SkipFrame, 1);
  EXPECT_EQ(s.RefreshRate, 0);
  EXPECT_EQ(s.SoundFreq, 0);
  EXPECT_EQ(s.SoundPriority, 0);
  EXPECT_EQ(s.StreamSize, 4);
  EXPECT_EQ(s.MessageWait, 2);
  EXPECT_EQ(s.MessageSkip, 3);
  EXPECT_EQ(line, "prog");
  EXPECT_FALSE(plat::IsRegularFile(path()));  // created only at the write-back
}

TEST_F(Settings, ValuesAreConvertedKeyByKey) {
  struct Case {
    const char* line;
    // The field is fetched through a function because it must be read after the file has been
    // loaded, not when the table is built.
    std::function<int()> field;
    int want;
  } cases[] = {
      {"FullScreen=1", [] { return g_game_settings.FullScreen; }, 1},
      {"FullScreen=2", [] { return g_game_settings.FullScreen; }, 0},
      {"FullScreen=yes", [] { return g_game_settings.FullScreen; }, 0},
      {"FullScreen=01", [] { return g_game_settings.FullScreen; }, 0},
      {"FullScreen= \"1\" ", [] { return g_game_settings.FullScreen; }, 1},
      {"DisplaySpeed=258", [] { return g_game_settings.DisplaySpeed; }, 2},
      {"DisplaySpeed=-1", [] { return g_game_settings.DisplaySpeed; }, 255},
      {"TextSkip1=0", [] { return g_game_settings.TextSkip1; }, 0},
      {"TextSkip2=", [] { return g_game_settings.TextSkip2; }, 1},
      {"EnableBgm=-5", [] { return g_game_settings.EnableBgm; }, 0},
      {"EnableVoice=abc", [] { return g_game_settings.EnableVoice; }, 0},
      {"MainVolume=300", [] { return g_game_settings.MainVolume; }, 44},
      {"MainVolume=9999999999", [] { return g_game_settings.MainVolume; }, 255},  // 1410065407 & 0xFF
      {"BgmVolume=  70xyz", [] { return g_game_settings.BgmVolume; }, 70},
      {"SkipFrame=-1", [] { return g_settings.SkipFrame; }, 1},
      {"SkipFrame=3", [] { return g_settings.SkipFrame; }, 3},
      {"SkipFrame=2147483648", [] { return g_settings.SkipFrame; }, 1},  // wraps negative
      {"SkipFrame=4294967298", [] { return g_settings.SkipFrame; }, 2},  // wraps to 2
      {"RefreshRate=-60", [] { return g_settings.RefreshRate; }, 0},
      {"SoundFreq=7", [] { return g_settings.SoundFreq; }, 7},
      {"StreamSize=-3", [] { return g_settings.StreamSize; }, 4},
      {"StreamSize=100000", [] { return g_settings.StreamSize; }, 100000},
      {"MessageWait=-1", [] { return g_settings.MessageWait; }, 2},
      {"MessageWait=9", [] { return g_settings.MessageWait; }, 9},
      {"MessageSkip=-2", [] { return g_settings.MessageSkip; }, 3},
      {"messageskip=0", [] { return g_settings.MessageSkip; }, 0},
  };
  for (const Case& c : cases) {
    // Without this reset a value from the previous row could hide a key that was not read at all.
    ResetGlobals();
    // Byte-sized fields keep the low 8 bits: 258 becomes 2, 300 becomes 44 and -1 becomes 255. The
    // int fields first wrap to 32 bits, then a negative result falls back to the default, so
    // SkipFrame=2147483648 gives 1. FullScreen is compared as text, and only "1" turns it on; "01"
    // does not. StreamSize=100000 is stored as it is, since limits apply only where the value is
    // used.
    Write(path(), std::string("[QUORAL]\r\n") + c.line + "\r\n");
    std::string line;
    ReadSettingsFile(path(), line);
    EXPECT_EQ(c.field(), c.want) << c.line;
  }
}

TEST_F(Settings, BaseColorTakesFourBytesAndDefaultsWhatIsMissing) {
  struct Case {
    const char* value;
    std::vector<int> want;
  } cases[] = {
      {"", {64, 64, 240, 160}},         {"1,2,3,4", {1, 2, 3, 4}},
      {" 1, 2 ,3,4", {1, 2, 240, 160}},  // "%d," needs the comma right after the number
      {"10,20", {10, 20, 240, 160}},    {"256,-1,511,x", {0, 255, 255, 160}},
      {"red", {64, 64, 240, 160}},      {"1,2,3,4,5", {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    // The globals are not reset between rows on purpose or otherwise needed: after "1,2,3,4" the
    // next row still expects 240 and 160, so the read itself must restore the defaults. Each
    // number keeps its low 8 bits, so 256 gives 0 and 511 gives 255.
    Write(path(), std::string("[QUORAL]\r\nBaseColor=") + c.value + "\r\n");
    std::string line;
    ReadSettingsFile(path(), line);
    const uint8_t* bc = g_game_settings.BaseColor;
    EXPECT_EQ(std::vector<int>(bc, bc + 4), c.want) << c.value;
  }
}

TEST_F(Settings, FontNameIsCutTo31BytesAtACharacterBoundary) {
  std::string name = "A";
  // The name grows to 1 + 20 * 2 = 41 bytes; the part that is kept, 1 + 15 * 2 = 31, ends exactly
  // between two characters.
  for (int i = 0; i < 20; ++i) name += SJIS(u8"明");
  Write(path(), "[QUORAL]\r\nFontName=" + name + "\r\n");
  std::string line;
  ReadSettingsFile(path(), line);
  EXPECT_EQ(std::string(g_game_settings.FontName), name.substr(0, 31));  // 'A' and 15 characters
}

TEST_F(Settings, OptionsAreAppendedAfterABlank) {
  Write(path(), "[QUORAL]\r\nOptions=-S -W\r\n");
  // The options follow what is already on the line, joined by one blank, so arguments given by the
  // user come first.
  std::string line = "/game/quoral -d";
  ReadSettingsFile(path(), line);
  EXPECT_EQ(line, "/game/quoral -d -S -W");
}

TEST_F(Settings, WriteBackGivesTheDocumentedFormsAndKeepsTheRest) {
  const std::string before =
      "; written by hand\r\n"
      "[Other]\r\n"
      "FullScreen=keep me\r\n"
      "\r\n"
      "[quoral]\r\n"
      "fullscreen=yes\r\n"
      "displayspeed=7\r\n"
      "TextSkip2=0\r\n"
      "; a comment inside\r\n"
      "BaseColor=1,2\r\n"
      "MainVolume=300\r\n"
      "EnableBgm=-5\r\n"
      "SkipFrame=-1\r\n"
      "StreamSize=999999\r\n"
      "MessageWait=9\r\n"
      "MessageSkip=8\r\n"
      "Options=-S -W\r\n"
      "Unknown=stays\r\n";
  Write(path(), before);
  std::string line = "prog";
  ReadSettingsFile(path(), line);

  // These keys are not in the file, so the write-back adds them after the section's last entry, in
  // the fixed key order and with their default values.
  const std::string tail = "FontName=" + std::string(SJIS(u8"ＭＳ 明朝")) +
                           "\r\n"
                           "EnableVoice=1\r\nEnableSe=1\r\nBgmVolume=50\r\nVoiceVolume=50\r\nSeVolume=50\r\n"
                           "RefreshRate=0\r\nSoundFreq=0\r\nSoundPriority=0\r\n";
  // Builds the expected file; the three parameters are the values that a provider can override.
  // Existing lines keep their place and spelling but get the converted value: "yes" becomes 0, 7
  // becomes 1, 300 becomes 44 and "1,2" is filled up to four numbers. Options, unknown keys,
  // comments and the other section stay untouched.
  auto expected = [&](const char* fs, const char* wait, const char* skip) {
    return "; written by hand\r\n"
           "[Other]\r\n"
           "FullScreen=keep me\r\n"
           "\r\n"
           "[quoral]\r\n"
           "fullscreen=" +
           std::string(fs) +
           "\r\n"
           "displayspeed=1\r\n"
           "TextSkip2=0\r\n"
           "; a comment inside\r\n"
           "BaseColor=1,2,240,160\r\n"
           "MainVolume=44\r\n"
           "EnableBgm=0\r\n"
           "SkipFrame=1\r\n"
           "StreamSize=999999\r\n"
           "MessageWait=" +
           wait +
           "\r\n"
           "MessageSkip=" +
           skip +
           "\r\n"
           "Options=-S -W\r\n"
           "Unknown=stays\r\n"
           "TextSkip1=1\r\n" +
           tail;
  };

  // No providers: the stored values go back.
  ASSERT_TRUE(WriteSettingsFile(path()));
  // The message indexes 9 and 8 are written back as read, although their users see smaller,
  // clamped values.
  EXPECT_EQ(ReadBack(path()), expected("0", "9", "8"));

  // The display's real mode and the game's current indexes win.
  g_settings_providers.display_full_screen = [] { return true; };
  g_settings_providers.message_wait_index = [] { return int32_t(3); };
  g_settings_providers.message_skip_index = [] { return int32_t(4); };
  // This write works on the output of the first one, so the added keys must be found and replaced,
  // not added a second time.
  ASSERT_TRUE(WriteSettingsFile(path()));
  EXPECT_EQ(ReadBack(path()), expected("1", "3", "4"));
}

TEST_F(Settings, AChangeIsWhatTheWriteBackWouldWriteDifferentlyFromTheRead) {
  // FullScreen=2 is written back as 0 and MainVolume=300 as 44. The text therefore differs from
  // the file even when the user changed nothing, and that must not count as a change.
  Write(path(), "[QUORAL]\r\nFullScreen=2\r\nMainVolume=300\r\nMessageWait=9\r\n");
  struct Case {
    const char* what;
    std::function<void()> change;
    bool changed;
  } cases[] = {
      {"nothing", [] {}, false},
      {"the read values given again by the providers",
       [] {
         g_settings_providers.display_full_screen = [] { return false; };
         g_settings_providers.message_wait_index = [] { return int32_t(9); };
       },
       false},
      {"a volume", [] { g_game_settings.MainVolume = 45; }, true},
      {"the font", [] { g_game_settings.FontName[0] = 'X'; }, true},
      {"the draw speed", [] { g_settings.SkipFrame = 16; }, true},
      {"the display, through its provider", [] { g_settings_providers.display_full_screen = [] { return true; }; },
       true},
      {"the message speed, through its provider",
       [] { g_settings_providers.message_wait_index = [] { return int32_t(1); }; }, true},
  };
  for (const Case& c : cases) {
    // Also removes the providers set by the previous row, which would otherwise make a later row
    // look changed.
    ResetGlobals();
    std::string line = "prog";
    ReadSettingsFile(path(), line);
    // The change must come after the read, because the read sets the state that the comparison
    // starts from.
    c.change();
    EXPECT_EQ(SettingsChangedSinceRead(), c.changed) << c.what;
  }
}

TEST_F(Settings, TheFirstWriteCreatesTheFileInKeyOrder) {
  std::string line;
  ReadSettingsFile(path(), line);
  ASSERT_TRUE(WriteSettingsFile(path()));
  // Options is the one key left out: the write-back never creates it, and only a line already in
  // the file is kept.
  EXPECT_EQ(ReadBack(path()),
            "[QUORAL]\r\nFullScreen=0\r\nDisplaySpeed=0\r\nTextSkip1=1\r\nTextSkip2=1\r\n"
            "BaseColor=64,64,240,160\r\nFontName=" +
                std::string(SJIS(u8"ＭＳ 明朝")) +
                "\r\nEnableVoice=1\r\nEnableBgm=1\r\nEnableSe=1\r\nMainVolume=50\r\n"
                "BgmVolume=50\r\nVoiceVolume=50\r\nSeVolume=50\r\nSkipFrame=1\r\n"
                "RefreshRate=0\r\nSoundFreq=0\r\nSoundPriority=0\r\nStreamSize=4\r\n"
                "MessageWait=2\r\nMessageSkip=3\r\n");
}

TEST_F(Settings, OutOfRangeValuesAreClampedForTheirUsers) {
  // The stored values may lie outside the usable range; the functions for their users return the
  // limited value, here 3 for 9 and 4 for 1000.
  g_settings.MessageWait = 9;
  g_settings.MessageSkip = 1000;
  g_settings.StreamSize = 100000;
  EXPECT_EQ(MessageWaitForUse(), 3);
  EXPECT_EQ(MessageSkipForUse(), 4);
  EXPECT_EQ(StreamSizeForUse(), kMaxStreamSeconds);
  // The largest stream buffer still fits an unsigned 32-bit size (192 kHz, 8 channels x 16 bits).
  EXPECT_LT(uint64_t(192000) * 16 * kMaxStreamSeconds, uint64_t(1) << 32);
  // Values within the limits come back unchanged.
  g_settings.MessageWait = 1;
  g_settings.StreamSize = 4;
  EXPECT_EQ(MessageWaitForUse(), 1);
  EXPECT_EQ(StreamSizeForUse(), 4);
}

TEST(ClassicAtoiTest, ParsesLikeTheRuntimeAndWraps) {
  // Leading blanks and one sign are accepted and the first character that is not a digit ends the
  // number, so "- 1" gives 0. Too large a number wraps modulo 2^32: 2147483648 becomes INT32_MIN,
  // and -4294967297, which is -(2^32 + 1), becomes -1.
  struct Case {
    const char* text;
    int32_t want;
  } cases[] = {{"", 0},
               {"12", 12},
               {" \t\n+7", 7},
               {"-12x", -12},
               {"- 1", 0},
               {"2147483647", 2147483647},
               {"2147483648", INT32_MIN},
               {"4294967296", 0},
               {"-4294967297", -1},
               {"99999999999999999999", int32_t(uint32_t(1661992959))}};
  for (const Case& c : cases) EXPECT_EQ(ClassicAtoi(c.text), c.want) << c.text;
}

}  // namespace
