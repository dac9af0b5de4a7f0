// The game tests' harness: a game folder built in code (scripts written in UTF-8 and stored in
// Shift-JIS, the branch table, pictures, sounds and the SYSTEM picture), and a fixture that runs
// the real program on it headless, either the whole game or a test body in place of the game's
// run, with the virtual clock, scripted input and a frame cap.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/png_io.h"

class NodeContainer;

namespace support {

// The SYSTEM picture of the harness: transparent, with every part the game cuts from it
// filled with a colour of its own, so that a test can tell which part landed where.
namespace system_colors {
constexpr uint32_t kWaitCursor0 = 0xFF10E010;   // frames 0..3 at x 0, 16, 32, 48: + frame index in blue
constexpr uint32_t kWaitCursor1 = 0xFFE01010;   // frames 0..3 at x 64, 80, 96, 112
constexpr uint32_t kMessageFrame = 0xFFFFFFFF;  // (0, 40)-(800, 240)
constexpr uint32_t kChoicePanel = 0xFF808080;   // (72, 240)-(656, 364)
constexpr uint32_t kBacklogTrack = 0xFF404040;  // (0, 240)-(32, 808)
constexpr uint32_t kBacklogThumb = 0xFFC0C0C0;  // (32, 240)-(56, 272)
// The five window buttons at (752, 288 + 24 i)-(800, 312 + 24 i).
constexpr uint32_t kButtons[5] = {0xFF0000A0, 0xFF00A000, 0xFFA00000, 0xFF00A0A0, 0xFFA000A0};
constexpr uint32_t kPageIcon = 0xFFFFFF00;  // (752, 408)-(776, 432)
}  // namespace system_colors
ArgbImage SystemPicture();

// The pictures of the screens outside the story, each one colour all over.
namespace screen_colors {
constexpr uint32_t kBrand = 0xFF2A6B4E;   // "brand"
constexpr uint32_t kTitle = 0xFF4E2A6B;   // "title/title"
constexpr uint32_t kEnding = 0xFF6B4E2A;  // "title/end"
}  // namespace screen_colors

// A picture of one colour, with an optional marker square of another colour at (x, y).
ArgbImage SolidPicture(int width, int height, uint32_t argb);
ArgbImage WithMarker(ArgbImage picture, int x, int y, int size, uint32_t argb);

// The three sources of a game, built in memory and written out as the program finds them.
class GameFolder {
 public:
  enum SourceKind { kSystem, kScript, kSound };

  // SYSTEM.png, SUBMIT.WAV and CANCEL.WAV in the system source, and an "iv.txt" with the twenty
  // default lines empty and the brand, title and ending pictures in the script source.
  GameFolder();

  // A text file of the script source, given in UTF-8 and stored in Shift-JIS.
  GameFolder& Script(const std::string& name, const std::string& utf8);
  // A picture of the script source (or of another source) as a PNG file (name without ".png").
  GameFolder& Picture(const std::string& name, const ArgbImage& picture, SourceKind source = kScript);
  // A sound of the sound source as an Ogg Vorbis tone (name without ".ogg", e.g. "bgm/BGM01").
  GameFolder& Sound(const std::string& name, double seconds);
  // Any file.
  GameFolder& File(SourceKind source, const std::string& name, std::vector<uint8_t> bytes);
  GameFolder& Remove(SourceKind source, const std::string& name);
  // A file as stored (Shift-JIS for scripts), or null.
  const std::vector<uint8_t>* Find(SourceKind source, const std::string& name) const;

  // Replaces everything with the files of the three archives "system.saf", "script.saf" and
  // "sound.saf" in folder (which ends with '/'): a game made elsewhere, such as the demo.
  // False, with a failure, when one cannot be read.
  bool LoadArchives(const std::string& folder);

  // "system.saf", "script.saf" and "sound.saf" in the folder (which ends with '/').
  void WriteArchives(const std::string& folder) const;
  // "system.saf" and the loose folders "script/data/" and "script/sound/".
  void WriteLooseFolders(const std::string& folder) const;

 private:
  std::map<std::string, std::vector<uint8_t>> files_[3];
};

// Runs the nodes of a script one after another as the interpreter would, on the screen that is
// up (a GameScreen in the test body), without the interpreter's mapping of errors and requests.
void RunCommands(const std::string& script);

// What a screen or a wait leaves behind: the children of a node, and how many frame tasks the
// pool can still make.
int ChildCount(NodeContainer* container);
int FreeTaskCount();

class GameTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the game folder into the program folder (archives, or loose folders with `loose`)
  // and runs the program there with the game's own pieces: WinMain's exit code.
  int RunProgram(const std::string& options = "");
  // The same with the brand screen left out and the game's run replaced by body, which runs
  // once with everything up (sources, SYSTEM picture, window object, frame step, sound, input);
  // the program then ends normally unless body threw.
  int RunInGame(std::function<void()> body, const std::string& options = "");

  // The game's and the shell's globals back to their values at the start of a process, so
  // that RunProgram can start the program once more in the same folder, with the settings
  // file and the save files the first start left.
  void PrepareNextStart();

  // Called at the start of every frame with its number (headless frame count).
  void OnFrame(std::function<void(uint64_t frame)> hook);
  // Whether a picture of the brand, title or ending screen is on the window.
  static bool ScreenShown();
  // The frames run so far.
  static uint64_t Frame();

  void WriteSettings(const std::string& lines);
  std::string Setting(const std::string& key);
  // The debug output since the last call, as lines.
  std::vector<std::string> DebugLines();
  // The main window's client picture now.
  static ArgbImage Client();

  GameFolder game;
  bool loose = false;
  // Runs once the game folder is written, before the program starts (to damage its files).
  std::function<void()> on_game_written;
  // The person clicks each of the brand, title and ending screens away as soon as it shows
  // fully (the title then starts a new game). Tests of those screens turn this off.
  bool clicks_through_screens = true;

 private:
  void WriteGame();
  void ClickShownScreen(uint64_t frame);
  std::function<void(uint64_t)> frame_hook_;
  uint64_t next_screen_click_ = 0;
};

}  // namespace support
