// The demo with one thing broken, played by the real program: a picture missing, an archive
// cut short, a command the language does not know, a jump to a label that is not there. Each
// ends the program with the exception box that names what is wrong (the picture, or the
// script and its line), after the stop sequence, with exit code 1 and no crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/call_log.h"
#include "platform/headless/headless.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "sound/sound_device.h"
#include "support/game/demo_player.h"

namespace demo_test {
namespace {

using support::ChoiceLine;
using support::ScreenPictures;
using support::Walkthrough;

std::string U8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

struct Damage {
  const char* name;
  // Damages the game and gives the text of the box expected.
  std::function<void(support::GameFolder& game, std::string& box)> apply;
  uintmax_t cut = 0;  // bytes cut from the end of the written "script.saf"
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// The script as stored, with the first line that starts with `line` replaced by `by`; the
// line's number (from 1) is returned.
int ReplaceScriptLine(support::GameFolder& game, const std::string& line, const std::string& by) {
  const std::vector<uint8_t>* stored = game.Find(support::GameFolder::kScript, "_start.txt");
  if (!stored) {
    ADD_FAILURE() << "no _start.txt";
    return 0;
  }
  std::string text(stored->begin(), stored->end());
  size_t at = text.find("\n" + plat::Utf8ToCp932(line));
  if (at == std::string::npos) {
    ADD_FAILURE() << "no line " << line;
    return 0;
  }
  ++at;
  const size_t end = text.find('\n', at);
  text.replace(at, end - at, plat::Utf8ToCp932(by));
  game.File(support::GameFolder::kScript, "_start.txt", std::vector<uint8_t>(text.begin(), text.end()));
  int number = 1;
  for (size_t i = 0; i < at; ++i) number += text[i] == '\n';
  return number;
}

std::string ScriptBox(int line, const std::string& message) {
  return "Type: 0\r\nSource: _start.txt\r\nLine: " + std::to_string(line) + "\r\nPtr: 00000000\r\nMessage: " + message;
}

const Damage kDamages[] = {
    {"MissingPicture",
     [](support::GameFolder& game, std::string& box) {
       // The street that the third page shows.
       game.Remove(support::GameFolder::kScript, "H020000.png");
       box =
           "Type: 0\r\nSource: script\\scr_gui.cpp\r\nLine: 453\r\nPtr: 00000000\r\n"
           "Message: Script Error: file not found 'H020000'.";
     }},
    {"CutArchive",
     [](support::GameFolder&, std::string& box) {
       // The title picture is the script archive's last file: cut short, the archive does not
       // hold it whole, and the title finds no picture.
       box =
           "Type: 0\r\nSource: script\\scr_gui.cpp\r\nLine: 453\r\nPtr: 00000000\r\n"
           "Message: Script Error: file not found 'title/title'.";
     },
     100000},
    {"UnknownCommand",
     [](support::GameFolder& game, std::string& box) {
       const int line = ReplaceScriptLine(game, ".GRP EV10000", ".GRQ EV10000");
       box = ScriptBox(line, U8(u8"コマンド名が違います。"));
     }},
    {"JumpToAMissingLabel",
     [](support::GameFolder& game, std::string& box) {
       // A command's line is the line after it: the line counter when its end was read.
       const int line = ReplaceScriptLine(game, ".JMP P_SHOP", ".JMP P_SHOPPING");
       box = ScriptBox(line + 1, U8(u8"ラベルが見つかりません。[P_SHOPPING]"));
     }},
};

class DamagedDemoTest : public support::GameTest, public ::testing::WithParamInterface<Damage> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    clicks_through_screens = false;
    ASSERT_TRUE(game.LoadArchives(QUORAL_DEMO_DIR "/"));
    pictures_ = std::make_unique<ScreenPictures>(game);
  }

  // Plays with plain answers and the first line of every choice until the program ends;
  // answers the box, and gives the exit code and the boxes shown.
  int Play(const std::string& box, std::vector<std::string>& boxes) {
    Walkthrough walk(person, *pictures_);
    walk.AtChoice(3, "the first answer", [&] {
      person.MovesCursor(ChoiceLine(0).x, ChoiceLine(0).y);
      person.Clicks(0, Frame() + 3);
    });
    OnFrame([&](uint64_t) {
      StreamTick();
      for (std::string& line : plat::TakeCallLog())
        if (line.rfind("msgbox: ", 0) == 0) boxes.push_back(line);
      walk.OnFrame();
    });
    person.AnswersMessageBox(plat::kIdOk, box);
    plat::headless::SetFrameCap(Frame() + 5000);
    const int code = RunProgram();
    for (std::string& line : plat::TakeCallLog())
      if (line.rfind("msgbox: ", 0) == 0) boxes.push_back(line);
    return code;
  }

  std::unique_ptr<ScreenPictures> pictures_;
};

TEST_P(DamagedDemoTest, EndsWithTheExceptionBoxThatNamesTheFault) {
  std::string box;
  GetParam().apply(game, box);
  if (const uintmax_t cut = GetParam().cut) {
    on_game_written = [this, cut] {
      const std::string archive = InFolder("script.saf");
      std::filesystem::resize_file(archive, std::filesystem::file_size(archive) - cut);
    };
  }
  std::vector<std::string> boxes;
  EXPECT_EQ(Play(plat::Cp932ToUtf8(plat::Utf8ToCp932(box)), boxes), 1);
  EXPECT_EQ(boxes, (std::vector<std::string>{U8(u8"msgbox: Ok '翠風物語 Exception Error' '") + box + "' -> Ok"}));
  EXPECT_EQ(Setting("MessageWait"), "2") << "the settings are written back on the way out";
}

INSTANTIATE_TEST_SUITE_P(Demo, DamagedDemoTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace demo_test
