// The bundled demo played from the brand screen to the ending by the real program on the
// headless backend, as a person would: clicks and keys, a setting from the menu and one from
// the system dialog, the auto button, button skip and key skip, a choice of each size, the
// turn screen twice, the backlog, a quick save and its quick load, a save and a load through
// the save dialog, and F12 at the title. Pictures of a dozen moments, the sounds the game
// played, the save files and the settings file are checked; a second start in the same folder
// reads them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/message_window.h"
#include "platform/call_log.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/headless/input_control.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "resources/resource_ids.h"
#include "script/interpreter.h"
#include "shell/app_state.h"
#include "sound/sound_device.h"
#include "support/game/demo_player.h"
#include "support/golden.h"

namespace demo_test {
namespace {

using support::ChoiceLine;
using support::Moment;
using support::ScreenPictures;
using support::SelectionButton;
using support::Target;
using support::Walkthrough;
using support::WindowButton;

std::string U8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(plat::ReadWholeFile(path, bytes, uint64_t(1) << 24)) << path;
  return bytes;
}

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return at + 4 <= b.size()
             ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24
             : 0;
}

// A NUL-terminated text at an offset.
std::string TextAt(const std::vector<uint8_t>& b, size_t at) {
  std::string text;
  while (at < b.size() && b[at]) text.push_back(char(b[at++]));
  return text;
}

// The NUL-terminated texts from an offset up to the empty one; `at` ends after it.
std::vector<std::string> TextList(const std::vector<uint8_t>& b, size_t& at) {
  std::vector<std::string> texts;
  for (std::string text; at < b.size() && !(text = TextAt(b, at)).empty(); at += text.size() + 1) texts.push_back(text);
  ++at;
  return texts;
}

class DemoPlayTest : public support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    clicks_through_screens = false;
    ASSERT_TRUE(game.LoadArchives(QUORAL_DEMO_DIR "/"));
    pictures_ = std::make_unique<ScreenPictures>(game);
  }

  // Runs the program with the walk-through answering every frame; keeps the sound and message
  // box lines of the call log. The sound streams are fed once a frame, in step with the
  // virtual clock, as the sound thread would (it does not run in these tests).
  int Play(Walkthrough& walk) {
    OnFrame([&](uint64_t) {
      StreamTick();
      for (std::string& line : plat::TakeCallLog())
        if (line.rfind("sound: ", 0) == 0 || line.rfind("msgbox: ", 0) == 0) calls.push_back(std::move(line));
      walk.OnFrame();
    });
    plat::headless::SetFrameCap(Frame() + 20000);
    const int code = RunProgram();
    OnFrame(nullptr);
    std::string journal;
    for (const std::string& entry : walk.Journal()) journal += "  " + entry + "\n";
    EXPECT_TRUE(walk.Done()) << "the game ended waiting for " << walk.Waiting() << "; seen:\n" << journal;
    return code;
  }

  // The window shows exactly the game's picture of that name (the brand, title and ending).
  void ExpectWindowShows(const std::string& name) {
    const std::vector<uint8_t>* file = game.Find(support::GameFolder::kScript, name + ".png");
    support::ArgbImage picture;
    ASSERT_TRUE(file && support::DecodePng(*file, picture)) << name;
    EXPECT_TRUE(Client().pixels == picture.pixels) << "the window does not show all of " << name;
  }

  static void Golden(const std::string& name) {
    const support::ArgbImage client = Client();
    support::ExpectImageMatchesGolden("demo/" + name, client.width, client.height, client.pixels.data(), client.width);
  }

  void ClickAt(Target target, uint64_t frame) {
    person.MovesCursor(target.x, target.y, frame);
    person.Clicks(0, frame + 2);
  }
  void ClickAt(Target target) { ClickAt(target, Frame() + 1); }

  std::vector<std::string> SoundCalls() const {
    std::vector<std::string> sounds;
    for (const std::string& line : calls)
      if (line.rfind("sound: ", 0) == 0) sounds.push_back(line);
    return sounds;
  }

  std::unique_ptr<ScreenPictures> pictures_;
  std::vector<std::string> calls;
};

// The thumbnail of a slot file as a picture: 90 x 68, stored bottom row first, blue first.
support::ArgbImage Thumbnail(const std::vector<uint8_t>& slot) {
  support::ArgbImage picture{90, 68, {}};
  for (int y = 0; y < 68; ++y)
    for (int x = 0; x < 90; ++x) picture.pixels.push_back(U32At(slot, 60 + 40 + size_t(67 - y) * 360 + size_t(x) * 4));
  return picture;
}

TEST_F(DemoPlayTest, FromTheBrandToTheEndingAndBackToTheSavedGame) {
  support::ArgbImage hill_before_the_save, hill_after_the_load;
  Walkthrough walk(person, *pictures_);
  walk.At(Moment::kBrand, "the brand",
          [&] {
            ExpectWindowShows("brand");
            person.Clicks(0);
          })
      .At(Moment::kTitle, "the title",
          [&] {
            ExpectWindowShows("title/title");
            person.Clicks(0);
          })
      .AtPage(U8(u8"夏休み"), "the fastest message speed from the menu",
              [&] {
                Golden("first_page");
                person.ChoosesMenuCommand(res::kCommandMessageWaitFastest);
                person.PressesKey(plat::kDikReturn, Frame() + 2);
              })
      .AtPage(U8(u8"風見ヶ丘"), "skipping past unread pages, set in the system dialog",
              [&] {
                person.AnswersDialog(res::kSystemDialog, [](plat::Dialog* d) {
                  EXPECT_TRUE(plat::IsControlChecked(d, res::kSystemStopSkipUnreadCheck));
                  plat::ClickControl(d, res::kSystemStopSkipUnreadCheck);
                  plat::ClickControl(d, plat::kIdOkButton);
                });
                person.ChoosesMenuCommand(res::kCommandSystemSettings);
                ClickAt({400, 300}, Frame() + 2);
              })
      .AtPage(U8(u8"バスを降りると"), "the street; Esc hides the window",
              [&] {
                Golden("street");
                person.PressesKey(plat::kDikEscape);
              })
      .When([] { return !g_message_window->visible(); }, "the window hidden; a click shows it",
            [&] {
              Golden("street_without_the_window");
              person.Clicks(0);
            })
      .When([] { return g_message_window->visible(); }, "the window shown again on the same page; the auto button",
            [&] {
              EXPECT_EQ(CurrentPage, 3);
              ClickAt(WindowButton(2));
            })
      .AtChoice(3, "three answers to Chinatsu",
                [&] {
                  EXPECT_EQ(AutoMode, 0) << "a choice ends auto mode";
                  Golden("three_choices");
                  ClickAt(ChoiceLine(0));
                })
      .AtPage(U8(u8"覚えててくれたんだ"), "the backlog button", [&] { ClickAt(WindowButton(0)); })
      .At(Moment::kBacklog, "the backlog, scrolled and closed with a right click",
          [&] {
            const uint64_t f = Frame();
            // Its text is drawn after its first frame.
            plat::headless::AtFrame(f + 1, [] { Golden("backlog"); });
            person.PressesKey(plat::kDikUp, f + 2);
            person.PressesKey(plat::kDikDown, f + 4);
            person.Clicks(1, f + 6);
          })
      .AtPage(U8(u8"寄っていって"), "a quick save",
              [&] {
                person.AnswersMessageBox(plat::kIdOk, U8(u8"セーブしました"));
                ClickAt(WindowButton(3));
                ClickAt({400, 300}, Frame() + 6);
              })
      .AtPage(U8(u8"夏の間"), "a quick load, answered Yes",
              [&] {
                person.AnswersMessageBox(plat::kIdYes, U8(u8"ロードしてもよろしいですか？"));
                ClickAt(WindowButton(4));
              })
      .AtPage(U8(u8"千夏「今日は"), "the page after the quick save",
              [&] {
                Golden("after_the_quick_load");
                ClickAt({400, 300});
              })
      .AtPage(U8(u8"草の波の向こうに"), "a save through the dialog into slot 3",
              [&] {
                person.AnswersDialog(res::kSaveLoadDialog, [](plat::Dialog* d) {
                  plat::ChooseListItem(d, res::kSaveLoadSlotList, 2);
                  plat::TypeIntoEdit(d, res::kSaveLoadCommentEdit, SJIS(u8"丘の上"));
                  plat::ClickControl(d, plat::kIdOkButton);
                });
                person.AnswersMessageBox(plat::kIdOk, U8(u8"セーブしました"));
                person.ChoosesMenuCommand(res::kCommandSave);
                ClickAt({400, 300}, Frame() + 4);
              })
      .AtPage(U8(u8"来たのね"), "the hill as it was saved",
              [&] {
                hill_before_the_save = Client();
                ClickAt({400, 300});
              })
      .AtPage(U8(u8"まるで僕を"), "a load of slot 3 through the dialog",
              [&] {
                person.AnswersDialog(res::kSaveLoadDialog, [](plat::Dialog* d) {
                  EXPECT_EQ(plat::ListSelection(d, res::kSaveLoadSlotList), 2) << "the slot saved last";
                  plat::ChooseListItem(d, res::kSaveLoadSlotList, 2);
                  plat::ClickControl(d, plat::kIdOkButton);
                });
                person.ChoosesMenuCommand(res::kCommandLoad);
              })
      .AtPage(U8(u8"来たのね"), "the hill as it was loaded; the skip button",
              [&] {
                hill_after_the_load = Client();
                ClickAt(WindowButton(1));
              })
      .AtChoice(2, "two answers to Midori",
                [&] {
                  EXPECT_EQ(SkipMode, 0) << "a choice ends skipping";
                  Golden("two_choices");
                  ClickAt(ChoiceLine(1));
                })
      .AtPage(U8(u8"どうして、僕の名前を"), "key skip: Shift held", [&] { person.HoldsKey(plat::kDikLShift); })
      .AtChoice(1, "the evening's one choice",
                [&] {
                  person.ReleasesKey(plat::kDikLShift);
                  Golden("one_choice");
                  ClickAt(ChoiceLine(0), Frame() + 2);
                })
      .At(Moment::kTurnCard, "the first turn card",
          [&] {
            Golden("turn_card");
            person.Clicks(0);
          })
      .At(Moment::kSelection, "the shop on the first day",
          [&] {
            Golden("selection");
            ClickAt(SelectionButton("D"), Frame() + 2);
          })
      .AtPage(U8(u8"ラムネ、ひとつください"), "both girls at the shop",
              [&] {
                Golden("two_characters");
                ClickAt({400, 300});
              })
      .At(Moment::kSelection, "the river and the shop together on the second day",
          [&] { ClickAt(SelectionButton("CD"), Frame() + 2); })
      .AtChoice(2, "the fireworks",
                [&] {
                  Golden("fireworks");
                  ClickAt(ChoiceLine(0));
                })
      .AtPage(U8(u8"覚えてる？"), "Chinatsu's ending",
              [&] {
                Golden("chinatsu_ending");
                ClickAt({400, 300});
              })
      .At(Moment::kEnding, "the ending picture",
          [&] {
            ExpectWindowShows("title/end");
            person.Clicks(0);
          })
      .At(Moment::kTitle, "the title again; F12", [&] { person.PressesKey(plat::kDikF12); });

  EXPECT_EQ(Play(walk), 1) << "F12 is the orderly quit";

  // What the person saw.
  EXPECT_FALSE(walk.Waited(U8(u8"あーっ"))) << "auto mode went on by itself";
  EXPECT_EQ(walk.Waits(U8(u8"まるで僕を")), 1) << "button skip went past the page read before the load";
  EXPECT_FALSE(walk.Waited(U8(u8"ちりん"))) << "key skip went on while Shift was held";
  EXPECT_FALSE(walk.Waited(U8(u8"祖母の家の縁側")));
  ASSERT_EQ(hill_after_the_load.pixels.size(), hill_before_the_save.pixels.size());
  EXPECT_TRUE(hill_after_the_load.pixels == hill_before_the_save.pixels) << "the loaded scene is the saved one";
  const std::vector<std::string> debug = DebugLines();
  auto logged = [&](const char* line) { return std::find(debug.begin(), debug.end(), line) != debug.end(); };
  EXPECT_TRUE(logged("Load Start (number=90)\n")) << "the quick load loads file 91";
  EXPECT_TRUE(logged("Load Start (number=2)\n")) << "the dialog load loads file 3";
  EXPECT_TRUE(logged("Reset Start\n")) << "the ending returns to the title";

  // What the person heard, and the boxes the game asked.
  support::ExpectMatchesGolden("demo/sounds.txt", support::JoinTrace(SoundCalls()));
  std::vector<std::string> boxes;
  for (const std::string& line : calls)
    if (line.rfind("msgbox: ", 0) == 0) boxes.push_back(line);
  EXPECT_EQ(boxes,
            (std::vector<std::string>{U8(u8"msgbox: Ok 'クイックセーブ' 'セーブしました' -> Ok"),
                                      U8(u8"msgbox: YesNo 'クイックロード' 'ロードしてもよろしいですか？' -> Yes"),
                                      U8(u8"msgbox: Ok 'セーブ' 'セーブしました' -> Ok")}));

  // The settings written at exit: the menu's message speed and the dialog's skip option.
  EXPECT_EQ(Setting("MessageWait"), "0");
  EXPECT_EQ(Setting("TextSkip1"), "0");
  EXPECT_EQ(Setting("TextSkip2"), "1");

  // The quick save: the page of "寄っていって", Chinatsu in the street, its music, the cicadas.
  const std::vector<uint8_t> quick = FileBytes(InFolder("save/save91.dat"));
  ASSERT_GT(quick.size(), 57862u);
  auto record = [](const std::vector<uint8_t>& file, int i) {
    return std::to_string(file[57700 + 32 * i]) + " " + TextAt(file, 57700 + 32 * i + 1);
  };
  EXPECT_EQ(record(quick, 0), "3 B020101");
  EXPECT_EQ(record(quick, 2), "1 BGM02");
  EXPECT_EQ(record(quick, 4), "2 SE_SEMI");
  EXPECT_FALSE(std::filesystem::exists(InFolder("save/save92.dat"))) << "one quick save";
  // The slot saved through the dialog: its comment, the first event picture with no left
  // character, the hill's music, the wind played once, the cicadas stopped; the thumbnail
  // is the event picture's own.
  const std::vector<uint8_t> slot = FileBytes(InFolder("save/save03.dat"));
  ASSERT_GT(slot.size(), 57862u);
  EXPECT_EQ(TextAt(slot, 4), SJIS(u8"丘の上"));
  EXPECT_EQ(record(slot, 0), "2 EV10000");
  EXPECT_EQ(slot[57700 + 32], 0);
  EXPECT_EQ(record(slot, 2), "1 BGM01");
  EXPECT_EQ(record(slot, 3), "1 SE_WIND");
  EXPECT_EQ(slot[57700 + 32 * 4], 0);
  ASSERT_EQ(U32At(slot, 60), 40u);
  const support::ArgbImage thumbnail = Thumbnail(slot);
  support::ExpectImageMatchesGolden("demo/slot_thumbnail", 90, 68, thumbnail.pixels.data(), 90);

  // The system save file: the last saved slot, the default names, the pages read, the
  // finished story, the ending's name and the event pictures seen.
  const std::vector<uint8_t> system = FileBytes(InFolder("save00.dat"));
  ASSERT_GE(system.size(), 2180u);
  EXPECT_EQ(U32At(system, 0), 2u);
  EXPECT_EQ(TextAt(system, 4), SJIS(u8"小野寺"));
  EXPECT_EQ(TextAt(system, 68), SJIS(u8"直樹"));
  EXPECT_EQ(system[132] & 0x60, 0x60) << "pages 1 and 2 read";
  EXPECT_EQ(system[132 + 16383 / 8] & 1, 1) << "the story was finished once";
  size_t at = 2180;
  EXPECT_EQ(TextList(system, at), (std::vector<std::string>{"CHINATSU"}));
  EXPECT_EQ(TextList(system, at), (std::vector<std::string>{"EV1", "EV2", "EV4"}));

  // A second start in the same folder reads them back: the menu shows the saved message
  // speed, the load dialog marks the slot saved last with its comment, and loading it from
  // the title brings the hill back as it was saved.
  PrepareNextStart();
  calls.clear();
  support::ArgbImage hill_after_the_restart;
  Walkthrough again(person, *pictures_);
  again.At(Moment::kBrand, "the brand", [&] { person.Clicks(0); })
      .At(Moment::kTitle, "a load from the title",
          [&] {
            EXPECT_NE(plat::GetMenuState(g_main_menu, res::kCommandMessageWaitFastest) & plat::kMfChecked, 0u);
            person.AnswersDialog(res::kSaveLoadDialog, [](plat::Dialog* d) {
              EXPECT_EQ(plat::ListSelection(d, res::kSaveLoadSlotList), 2);
              const std::string row = plat::Cp932ToUtf8(plat::ListString(d, res::kSaveLoadSlotList, 2));
              EXPECT_EQ(row.substr(0, 4), ">03 ") << row;
              EXPECT_NE(row.find(U8(u8"丘の上")), std::string::npos) << row;
              plat::ClickControl(d, plat::kIdOkButton);
            });
            person.ChoosesMenuCommand(res::kCommandLoad);
          })
      .AtPage(U8(u8"来たのね"), "the hill once more", [&] {
        hill_after_the_restart = Client();
        person.PressesKey(plat::kDikF12);
      });
  EXPECT_EQ(Play(again), 1);
  EXPECT_TRUE(hill_after_the_restart.pixels == hill_before_the_save.pixels);
}

}  // namespace
}  // namespace demo_test
