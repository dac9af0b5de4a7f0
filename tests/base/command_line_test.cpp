// The command line: tokens, response files, the program folder and the options.
#include "base/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "platform/call_log.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/message_box.h"
#include "support/harness.h"

namespace {

// Checks how a command line is split into tokens and how these become the program folder and the
// options. In a normal start BuildCommandLine joins the arguments into one line, ParseProgramPath
// takes the folder from it, ReadSettingsFile adds the options of the settings file, and
// ParseOptions comes last. The order matters: the settings path is built from the folder, and
// options must override settings. The results sit in the globals g_options, g_game_settings and
// g_program_folder, which the fixture resets before each test.
std::vector<std::string> Tokens(std::string_view line) {
  ArgReader reader(line);
  std::vector<std::string> out;
  while (const char* t = reader.Next()) out.emplace_back(t);
  EXPECT_EQ(reader.state(), ArgReader::kFinished);
  // A finished reader may be asked again and keeps returning null.
  EXPECT_EQ(reader.Next(), nullptr);
  return out;
}

using Strings = std::vector<std::string>;

class CommandLine : public support::EngineTest {
 protected:
  void SetUp() override {
    support::EngineTest::SetUp();
    g_options = {};
    g_game_settings = {};
    g_program_folder.clear();
  }
  void TearDown() override {
    // One test replaces the exit function, and the replacement must not stay for the next.
    SetExitFunction(nullptr);
    support::EngineTest::TearDown();
  }
  // A response file in the program folder; returns "@path".
  std::string Response(const std::string& name, std::string_view text) {
    std::string path = InFolder(name);
    // An EXPECT, since the fatal ASSERT macros need a function that returns void.
    EXPECT_TRUE(plat::WriteFileAtomic(path, std::vector<uint8_t>(text.begin(), text.end())));
    return "@" + path;
  }
};

// Outside quotes a backslash matters only right before a quote, which it makes an ordinary
// character. In a\\"b c" the first backslash is kept, the second turns the quote into text, and
// the blank ends the token. The final quote then opens an empty part, which leaves "c".
TEST_F(CommandLine, TokenizerFollowsTheQuoteAndBackslashRules) {
  struct Case {
    const char* line;
    Strings want;
  } cases[] = {
      {"prog \"-Ohello world\" -d2", {"prog", "-Ohello world", "-d2"}},
      {"a \"\" b", {"a", "", "b"}},
      {"x\"\"y", {"xy"}},
      {"a\\\"b", {"a\"b"}},
      {"C:\\game\\q.exe", {"C:\\game\\q.exe"}},
      {"a\\\\\"b c\"", {"a\\\"b", "c"}},  // the second backslash escapes the quote
      {"\"unterminated quote", {"unterminated quote"}},
      {"\"a\\\" b", {"a\\", "b"}},  // nothing is special inside a quoted part
      {"  \tx\t ", {"x"}},
      {"", {}},
      {"   ", {}},
      {"-S\r\n-W", {"-S\r\n-W"}},  // line ends are ordinary characters on the command line
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.line), c.want) << c.line;
}

// Inside a file a line end separates tokens and also closes an open quote. From the lines "a b and
// c"d e" come the tokens a b and cd e. An @ in a file starts no further file.
TEST_F(CommandLine, ResponseFilesAreReadInPlaceWithoutNesting) {
  struct Case {
    const char* name;
    std::string text;
    Strings want;  // tokens of "prog @file tail"
  } cases[] = {
      {"CRLF lines", "-S\r\n-W\r\n", {"prog", "-S", "-W", "tail"}},
      {"LF and lone CR", "\n\n-S\n-A\r-W", {"prog", "-S", "-A", "-W", "tail"}},
      {"at sign is ordinary", "@other -E", {"prog", "@other", "-E", "tail"}},
      {"quote ends at the line end", "\"a b\r\nc\"d e\"", {"prog", "a b", "cd e", "tail"}},
      {"backslash quote", "x\\\"y \"\"", {"prog", "x\"y", "", "tail"}},
      {"empty file", "", {"prog", "tail"}},
      {"blanks only", " \t\r\n ", {"prog", "tail"}},
  };
  for (const Case& c : cases) {
    std::string at = Response("r.txt", c.text);
    EXPECT_EQ(Tokens("prog " + at + " tail"), c.want) << c.name;
  }
  // The file as the line's last token: reading ends with the file.
  std::string at = Response("last.txt", "-S\r\n-W");
  EXPECT_EQ(Tokens("prog " + at), (Strings{"prog", "-S", "-W"}));
  // Here the file is the first token and blanks follow it, which must not yield an empty token.
  EXPECT_EQ(Tokens(at + "   "), (Strings{"-S", "-W"}));
}

TEST_F(CommandLine, ReaderStatesFollowTheSource) {
  std::string at = Response("r.txt", "-S");
  ArgReader reader("prog " + at + " x");
  EXPECT_EQ(reader.state(), ArgReader::kCommandLine);
  EXPECT_STREQ(reader.Next(), "prog");
  EXPECT_STREQ(reader.Next(), "-S");
  // The state tells where the last token came from. The file is used up by now, but the reader
  // returns to the command line only with the next call.
  EXPECT_EQ(reader.state(), ArgReader::kResponseFile);
  EXPECT_STREQ(reader.Next(), "x");
  EXPECT_EQ(reader.state(), ArgReader::kCommandLine);
  EXPECT_EQ(reader.Next(), nullptr);
  EXPECT_EQ(reader.state(), ArgReader::kFinished);
}

// A global, because the exit function below is a lambda without captures.
int g_exit_code = -1;

TEST_F(CommandLine, AMissingResponseFileShowsItsNameAndExitsWithOne) {
  // With this in place ParseProgramPath returns after the error instead of ending the process, so
  // the test can look at the code and the message box.
  SetExitFunction([](int code) { g_exit_code = code; });
  g_exit_code = -1;
  person.AnswersMessageBox(plat::kIdOk, "File not found 'no such.rsp'");
  ParseProgramPath("prog \"@no such.rsp\" -S");
  EXPECT_EQ(g_exit_code, 1);
  auto log = plat::TakeCallLog();
  // One entry means that the error was shown once and nothing else was logged.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "msgbox: Ok 'Error' 'File not found 'no such.rsp'' -> Ok");
}

TEST_F(CommandLine, AMissingResponseFileEndsTheProcess) {
  // In this style the child process starts the test program afresh instead of going on from a
  // fork, which is dependable when other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        plat::headless::SetUnexpectedHandler(nullptr);
        ParseProgramPath("prog @missing.rsp");
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "");
}

// Options before the program are skipped, so "-W C:\Game\quoral.exe ..." gives "C:\Game\", cut
// behind the last separator of either kind. With no separator or no such token the folder of the
// executable is used.
TEST_F(CommandLine, ProgramFolderComesFromTheFirstTokenThatIsNoOption) {
  struct Case {
    const char* line;
    std::string want;
  } cases[] = {
      {"/usr/games/quoral -S", "/usr/games/"}, {"-W C:\\Game\\quoral.exe D:\\other\\x.exe", "C:\\Game\\"},
      {"\"/my games/quoral\"", "/my games/"},  {"./quoral", "./"},
      {"quoral -S", plat::ExecutableFolder()},  // started through PATH: never the root
      {"-S -W", plat::ExecutableFolder()},     {"", plat::ExecutableFolder()},
  };
  for (const Case& c : cases) {
    // A value no case expects, so a call that leaves the folder untouched fails.
    g_program_folder = "unset";
    ParseProgramPath(c.line);
    EXPECT_EQ(g_program_folder, c.want) << c.line;
    EXPECT_EQ(SettingsFilePath(), c.want + "quoral.ini");
  }
  // Three cases compare with this function's own result and would pass even if it were empty.
  ASSERT_FALSE(plat::ExecutableFolder().empty());
  EXPECT_NE(plat::ExecutableFolder(), "/");
}

// Letters count in either case and unknown options are skipped. -d alone gives level 1 and -D2
// level 2, while -d3 falls back to 1. --seldriver must match as a whole word, so neither a longer
// nor a shorter form sets it.
TEST_F(CommandLine, OptionsSetTheirValues) {
  struct Case {
    const char* line;
    ProgramOptions want;
    int full_screen;
  } cases[] = {
      {"p", {}, 1},
      {"p -A -i -M -s", {0, false, true, 1, true, false}, 1},
      {"p -d", {1, false, false, 0, false, true}, 1},
      {"p -D2", {2, false, false, 0, false, true}, 1},
      {"p -d3", {1, false, false, 0, false, true}, 1},
      {"p -w", {}, 0},
      {"p --seldriver", {0, true, false, 0, false, true}, 1},
      {"p --SELDRIVERX --sel -- -", {}, 1},
      {"p -E -Ohello -X -Z9 extra", {}, 1},
      {"p \"-Ohello world\" -d2", {2, false, false, 0, false, true}, 1},
  };
  for (const Case& c : cases) {
    g_options = {};
    g_options.debug_level = 5;  // always reset first
    // Starts at 1, so that a 0 afterwards can only come from -w.
    g_game_settings.FullScreen = 1;
    ParseOptions(c.line);
    const ProgramOptions& o = g_options;
    EXPECT_EQ(o.debug_level, c.want.debug_level) << c.line;
    EXPECT_EQ(o.select_driver, c.want.select_driver) << c.line;
    EXPECT_EQ(o.archives_only, c.want.archives_only) << c.line;
    EXPECT_EQ(o.mouse_mode, c.want.mouse_mode) << c.line;
    EXPECT_EQ(o.no_mmx, c.want.no_mmx) << c.line;
    EXPECT_EQ(o.sound_enabled, c.want.sound_enabled) << c.line;
    EXPECT_EQ(g_game_settings.FullScreen, c.full_screen) << c.line;
  }
}

TEST_F(CommandLine, SettingsOptionsJoinTheProcessArguments) {
  // The file asks for full screen and, in its Options entry, for -S and -W.
  ASSERT_TRUE(plat::WriteFileAtomic(
      InFolder("quoral.ini"), std::vector<uint8_t>{'[', 'Q', 'U', 'O', 'R', 'A', 'L', ']', '\n', 'F',  'u', 'l',
                                                   'l', 'S', 'c', 'r', 'e', 'e', 'n', '=', '1',  '\n', 'O', 'p',
                                                   't', 'i', 'o', 'n', 's', '=', '-', 'S', ' ',  '-',  'W', '\n'}));
  std::string program = InFolder("quoral");
  const char* argv[] = {program.c_str(), "-d"};
  std::string line = BuildCommandLine(2, argv);
  ParseProgramPath(line);
  EXPECT_EQ(g_program_folder, program_folder());
  // Appends the file's Options to line, so the -S and -W seen below come from here, as argv holds
  // only -d.
  ReadSettingsFile(SettingsFilePath(), line);
  EXPECT_EQ(g_game_settings.FullScreen, 1);
  ParseOptions(line);
  EXPECT_EQ(g_options.debug_level, 1);
  EXPECT_FALSE(g_options.sound_enabled);
  // The file set this to 1 and its own -W then cleared it, because the options are applied after
  // the settings.
  EXPECT_EQ(g_game_settings.FullScreen, 0);
}

// Nothing is special inside a quoted part, so a quote within an argument has to be written outside
// one, behind a backslash. The list mixes such quotes with blanks, trailing backslashes and an
// empty argument, which needs a pair of quotes to survive at all.
TEST_F(CommandLine, ArgumentsSurviveTheTokenizerUnchanged) {
  const char* argv[] = {"/opt/my games/quoral", "a b\tc", "", "x\\\"y", "back\\", "\"q\"", "\\\\\"", "-Ohello world"};
  // The count is given by hand and must follow the length of argv.
  std::string line = BuildCommandLine(8, argv);
  EXPECT_EQ(Tokens(line), Strings(argv, argv + 8)) << line;
}

}  // namespace
