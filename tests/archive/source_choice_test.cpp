// The start-up choice between archives and loose folders, here or in "../data/".
#include "archive/source_choice.h"

#include "archive_test_util.h"
#include "base/settings.h"
#include "platform/files.h"
#include "support/archive_builder.h"
#include "support/harness.h"

namespace {

using support::ArchiveBuilder;

// Lays out small data sets on disk and checks which folder and which kind of source
// OpenResourceSources picks. Each archive and loose folder holds a "which.txt" with its own text,
// so loading that one name through an opened source tells where it came from. The choice also
// depends on the global g_options.archives_only, which the cases set before the call.
class SourceChoiceTest : public support::EngineTest {
 protected:
  void TearDown() override {
    // A fatal failure returns from the test at once. If that happens in the case after "option A
    // forces archives", the global is still true and would reach the next test.
    g_options.archives_only = false;
    EngineTest::TearDown();
  }
  // Lays out a data set in folder: the three archives, each holding "which.txt" naming itself,
  // and optionally the loose folders.
  void MakeData(const std::string& folder, bool loose) {
    // The folder must end in a slash, since the names are simply appended. A failed ASSERT in this
    // helper leaves only the helper, not the test that called it.
    ASSERT_TRUE(plat::MakeDirectory(folder));
    for (const char* name : {"system", "script", "sound"})
      ArchiveBuilder().Add("which.txt", std::string(name) + ".saf").WriteTo(folder + name + ".saf");
    // The loose layout covers script and sound only. The archives are written in either case, so
    // the loose folders have to win over archives lying beside them.
    if (!loose) return;
    ASSERT_TRUE(plat::MakeDirectory(folder + "script") && plat::MakeDirectory(folder + "script/data") &&
                plat::MakeDirectory(folder + "script/sound"));
    ASSERT_TRUE(plat::WriteFileAtomic(folder + "script/data/_start.txt", support::Bytes("start")));
    ASSERT_TRUE(plat::WriteFileAtomic(folder + "script/data/which.txt", support::Bytes("script folder")));
    ASSERT_TRUE(plat::WriteFileAtomic(folder + "script/sound/which.txt", support::Bytes("sound folder")));
  }
  static std::string Which(Source* s) {
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data(SourceLoadFile(s, "which.txt", {}, &size));
    return std::string(reinterpret_cast<char*>(data.get()), size);
  }
};

TEST_F(SourceChoiceTest, ChoosesTheFolderAndTheKindOfSource) {
  struct Case {
    const char* what;
    // The first flag puts a data set into game/, the second into data/ next to it, which is
    // "../data/" seen from the game folder.
    bool here, data, loose, archives_only;
    const char* base;
    const char* script;
    const char* sound;
  } cases[] = {
      {"archives here", true, false, false, false, "./", "script.saf", "sound.saf"},
      {"loose folders here", true, false, true, false, "./", "script folder", "sound folder"},
      {"option A forces archives", true, false, true, true, "./", "script.saf", "sound.saf"},
      {"archives in ../data", false, true, false, false, "../data/", "script.saf", "sound.saf"},
      {"loose folders in ../data", false, true, true, false, "../data/", "script folder", "sound folder"},
      {"here wins over ../data", true, true, true, false, "./", "script folder", "sound folder"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Every case gets its own root, because "../data/" is looked up beside the game folder and a
    // shared root would show one case the data of another.
    std::string root = InFolder("case" + std::to_string(n++) + "/");
    ASSERT_TRUE(plat::MakeDirectory(root));
    std::string game = root + "game/";
    if (c.here)
      MakeData(game, c.loose);
    else
      ASSERT_TRUE(plat::MakeDirectory(game));
    if (c.data) MakeData(root + "data/", c.loose);
    g_options.archives_only = c.archives_only;
    ResourceSources s = OpenResourceSources(game);
    // The base is the plain joined path with the ".." left in, such as ".../case3/game/../data/".
    EXPECT_EQ(s.data_base, game + c.base) << c.what;
    // The system source is expected to be the archive even where loose folders are used.
    EXPECT_EQ(Which(s.system), "system.saf") << c.what;
    EXPECT_EQ(Which(s.script), c.script) << c.what;
    EXPECT_EQ(Which(s.sound), c.sound) << c.what;
    // The caller owns the three sources and has to close and release each one.
    SourceCloseAndRelease(s.system);
    SourceCloseAndRelease(s.script);
    SourceCloseAndRelease(s.sound);
  }
}

// The first call finds nothing in game/ and so reports system.saf under "../data/".
TEST_F(SourceChoiceTest, MissingArchivesNameTheirPath) {
  std::string game = InFolder("game/");
  ASSERT_TRUE(plat::MakeDirectory(game));
  EXPECT_EQ(archive_test::ThrownMessage([&] { OpenResourceSources(game); }),
            "ArchiveOpen: File not found '" + game + "../data/system.saf'.");
  // With system.saf present the game folder is chosen for good: the missing script.saf is reported
  // there, with no second try in "../data/".
  ArchiveBuilder().Add("a.txt", "a").WriteTo(game + "system.saf");
  EXPECT_EQ(archive_test::ThrownMessage([&] { OpenResourceSources(game); }),
            "ArchiveOpen: File not found '" + game + "script.saf'.");
}

}  // namespace
