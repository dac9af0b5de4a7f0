// The game tests' harness.
#include "support/game/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/act.h"
#include "base/command_line.h"
#include "base/exception.h"
#include "base/settings.h"
#include "display/display_device.h"
#include "draw/screen_objects.h"
#include "entry/engine_parts.h"
#include "entry/win_main.h"
#include "entry/wiring.h"
#include "game/game_host.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/scene_records.h"
#include "game/sound_commands.h"
#include "pixel/dib_surface.h"
#include "platform/files.h"
#include "platform/headless/audio_control.h"
#include "platform/headless/headless.h"
#include "platform/profile.h"
#include "platform/sjis.h"
#include "platform/window.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "shell/app_state.h"
#include "shell/frame_step.h"
#include "shell/shell_hooks.h"
#include "sound/sound_device.h"
#include "support/archive_builder.h"
#include "support/ogg_builder.h"

namespace support {

namespace {

// The three archives of a game folder, by source kind.
constexpr const char* kArchiveNames[3] = {"system.saf", "script.saf", "sound.saf"};

// Right and bottom are exclusive, and the rectangle is clipped to the picture, so one partly or
// wholly outside writes nothing out of bounds.
void Fill(ArgbImage& image, int left, int top, int right, int bottom, uint32_t argb) {
  for (int y = std::max(top, 0); y < std::min(bottom, image.height); ++y)
    for (int x = std::max(left, 0); x < std::min(right, image.width); ++x) image.pixels[y * image.width + x] = argb;
}

// A tiny RIFF WAVE file: mono, 8 bits, a few samples.
std::vector<uint8_t> TinyWave() {
  // The sizes must agree with the samples added below: the data chunk holds 8 bytes, and the RIFF
  // size is 36 + 8 = 44. The rate 0xAC44 is 44100, stored low byte first, and equals the byte rate
  // because a sample is one byte.
  std::vector<uint8_t> w = {'R', 'I', 'F', 'F', 44, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                            ' ', 16,  0,   0,   0,  1, 0,   1,   0,   0x44, 0xAC, 0,   0,   0x44, 0xAC,
                            0,   0,   1,   0,   8,  0, 'd', 'a', 't', 'a',  8,    0,   0,   0};
  for (int i = 0; i < 8; ++i) w.push_back(uint8_t(128 + i));
  return w;
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ASSERT_TRUE(out) << "cannot write " << path;
}

// These globals outlive a run of the program within the test process. A new one that a run can
// change has to be reset here too, or its value leaks into the next start or test.
void ResetGameState() {
  QuitRequested = 0;
  MenuRequest = 0;
  AppActive = 1;
  SkipCounter = SkipReload = 0;
  g_game_settings = GameSettings{};
  g_settings = ProcessSettings{};
  g_options = ProgramOptions{};
  g_font_names.clear();
  SkipMode = AutoMode = MessageShown = 0;
  StartPage = -1;
  CurrentPage = 0;
  BacklogList.clear();
  SeenEventPictures.clear();
  SettingsChanged = 0;
  SetLoadSlot(0);
  ResetSystemData();
  ClearSceneRecords();
  for (std::string& name : SoundRecord) name.clear();
  g_script_variables.RemoveAll();
  ClearVariableSnapshot();
}

}  // namespace

ArgbImage SolidPicture(int width, int height, uint32_t argb) {
  ArgbImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(size_t(width) * size_t(height), argb);
  return image;
}

ArgbImage WithMarker(ArgbImage picture, int x, int y, int size, uint32_t argb) {
  // The picture was taken by value, so the caller's own copy keeps its pixels; a marker reaching
  // over the edge is clipped.
  Fill(picture, x, y, x + size, y + size, argb);
  return picture;
}

// Every piece has a colour of its own, so a test can tell from a pixel which piece was drawn. The
// pieces must stay where the game cuts them: the walk-through finds the choice panel at 72, 240
// and the page icon at 752, 408.
ArgbImage SystemPicture() {
  using namespace system_colors;
  ArgbImage image = SolidPicture(800, 808, 0x00000000);
  // Two rows of four 16 pixel cells side by side: for i = 2 they start at x 32 and x 96, and
  // adding i gives each cell its own colour.
  for (int i = 0; i < 4; ++i) {
    Fill(image, 16 * i, 16, 16 * i + 16, 32, kWaitCursor0 + uint32_t(i));
    Fill(image, 64 + 16 * i, 16, 80 + 16 * i, 32, kWaitCursor1 + uint32_t(i));
  }
  Fill(image, 0, 40, 800, 240, kMessageFrame);
  Fill(image, 72, 240, 656, 364, kChoicePanel);
  Fill(image, 0, 240, 32, 808, kBacklogTrack);
  Fill(image, 32, 240, 56, 272, kBacklogThumb);
  // The fifth button ends at y 288 + 24 * 5 = 408, just where the page icon begins.
  for (int i = 0; i < 5; ++i) Fill(image, 752, 288 + 24 * i, 800, 312 + 24 * i, kButtons[i]);
  Fill(image, 752, 408, 776, 432, kPageIcon);
  return image;
}

void RunCommands(const std::string& script) {
  GameScriptStateGroup group;
  group.Compile(script, "commands.txt");
  // Execute returns the state to run next, and null ends the script. A script that loops forever
  // would therefore never return from here.
  for (ScriptState* node = group.first_state(); node;) node = node->Execute();
}

int ChildCount(NodeContainer* container) {
  int n = 0;
  for (Node* child = container->FirstChild(); child; child = child->NextSibling()) ++n;
  return n;
}

// Counts by using the tasks up: it makes them until MakeACT throws, then frees them all, so the
// count leaves as many free as before.
int FreeTaskCount() {
  std::vector<ACT*> made;
  try {
    for (;;) made.push_back(MakeACT(nullptr, 0));
  } catch (const ExceptionHandle&) {
  }
  for (ACT* task : made) FreeACT(task);
  return int(made.size());
}

// The least a game starts with here. A test replaces any of these by adding a file with the same
// source and name, or takes it away with Remove.
GameFolder::GameFolder() {
  Picture("SYSTEM", SystemPicture(), kSystem);
  File(kSystem, "SUBMIT.WAV", TinyWave());
  File(kSystem, "CANCEL.WAV", TinyWave());
  Script("iv.txt", std::string(20, '\n'));
  Script("_start.txt", "");
  Picture("brand", SolidPicture(800, 600, screen_colors::kBrand));
  Picture("title/title", SolidPicture(800, 600, screen_colors::kTitle));
  Picture("title/end", SolidPicture(800, 600, screen_colors::kEnding));
}

GameFolder& GameFolder::Script(const std::string& name, const std::string& utf8) {
  // Tests write UTF-8 while the game's texts are in code page 932, so the bytes stored here differ
  // from the argument outside ASCII.
  std::string text = plat::Utf8ToCp932(utf8);
  return File(kScript, name, std::vector<uint8_t>(text.begin(), text.end()));
}

GameFolder& GameFolder::Picture(const std::string& name, const ArgbImage& picture, SourceKind source) {
  return File(source, name + ".png", EncodePng(picture));
}

GameFolder& GameFolder::Sound(const std::string& name, double seconds) {
  // The length is given in sample frames, rounded down: 0.5 seconds gives 22050.
  return File(kSound, name + ".ogg", EncodeOggTone(2, 44100, uint32_t(seconds * 44100)));
}

GameFolder& GameFolder::File(SourceKind source, const std::string& name, std::vector<uint8_t> bytes) {
  files_[source][name] = std::move(bytes);
  return *this;
}

GameFolder& GameFolder::Remove(SourceKind source, const std::string& name) {
  files_[source].erase(name);
  return *this;
}

// Names are matched exactly, extension included. The pointer leads into the folder's own storage
// and must not be used after the file is removed or the archives are loaded again.
const std::vector<uint8_t>* GameFolder::Find(SourceKind source, const std::string& name) const {
  auto it = files_[source].find(name);
  return it == files_[source].end() ? nullptr : &it->second;
}

bool GameFolder::LoadArchives(const std::string& folder) {
  for (int source = 0; source < 3; ++source) {
    // Emptied before reading, so a failure leaves this source empty, the ones before it loaded and
    // the ones after it as they were.
    files_[source].clear();
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(folder + kArchiveNames[source], bytes, uint64_t(1) << 30)) {
      ADD_FAILURE() << "cannot read " << folder << kArchiveNames[source];
      return false;
    }
    uint16_t version = 0;
    std::vector<saf::ListedFile> listed;
    std::string error;
    if (!saf::ReadArchive(bytes, version, listed, error)) {
      ADD_FAILURE() << folder << kArchiveNames[source] << ": " << error;
      return false;
    }
    for (saf::ListedFile& file : listed) {
      // Archive paths may use backslashes, while lookups such as "title/title.png" use forward
      // slashes.
      std::replace(file.path.begin(), file.path.end(), '\\', '/');
      files_[source][file.path] = std::move(file.data);
    }
  }
  return true;
}

// The folder is joined to the names as it stands, so it must end with a separator. A source
// without files still gets its archive.
void GameFolder::WriteArchives(const std::string& folder) const {
  for (int source = 0; source < 3; ++source) {
    ArchiveBuilder archive;
    for (const auto& [name, bytes] : files_[source]) archive.Add(name, bytes);
    archive.WriteTo(folder + kArchiveNames[source]);
  }
}

// Only scripts and sounds become loose files; the system files still go into an archive.
void GameFolder::WriteLooseFolders(const std::string& folder) const {
  ArchiveBuilder system;
  for (const auto& [name, bytes] : files_[kSystem]) system.Add(name, bytes);
  system.WriteTo(folder + "system.saf");
  for (const auto& [name, bytes] : files_[kScript]) WriteFile(folder + "script/data/" + name, bytes);
  for (const auto& [name, bytes] : files_[kSound]) WriteFile(folder + "script/sound/" + name, bytes);
}

void GameTest::SetUp() {
  EngineTest::SetUp();
  ResetGameState();
  plat::headless::ResetAudio();
  SetSoundThreadEnabled(false);
  // The test's hook is looked up on every frame, so OnFrame may set it at any time after this. It
  // runs after the automatic click of the same frame.
  plat::headless::SetFrameHook([this](uint64_t frame) {
    if (clicks_through_screens) ClickShownScreen(frame);
    if (frame_hook_) frame_hook_(frame);
  });
}

// What the person sees is the last frame shown: a screen's picture in the middle of it, fully
// opaque, gets a click (one frame down), and the next only after that one was let go.
void GameTest::ClickShownScreen(uint64_t frame) {
  plat::ClientPixels fb = plat::ClientFramebuffer(plat::MainWindowHandle());
  if (!fb.pixels || frame < next_screen_click_) return;
  // For an 800 x 600 client this is the pixel at 400, 300. The colours must match exactly, so a
  // picture still blending with something else gets no click.
  const uint32_t middle = fb.pixels[(fb.height / 2) * fb.stride + fb.width / 2];
  if (middle != screen_colors::kBrand && middle != screen_colors::kTitle && middle != screen_colors::kEnding) return;
  person.Clicks(0, frame);
  // After a click on frame 10 the next can come on frame 12 at the earliest.
  next_screen_click_ = frame + 2;
}

// Looks at the objects in the tree and not at the shown pixels, so a screen counts even while it
// is faded or covered. It is recognised by its first pixel, which is why these pictures need their
// plain colour in the top left corner.
bool GameTest::ScreenShown() {
  if (!g_window_root) return false;
  for (Node* node = g_window_root->FirstChild(); node; node = node->NextSibling()) {
    auto* image = dynamic_cast<ImageObject*>(node);
    DibSurface* picture = image ? image->source() : nullptr;
    if (!picture || picture->view().width() <= 0) continue;
    uint32_t first = 0;
    std::memcpy(&first, picture->view().Row(0), sizeof first);
    if (first == screen_colors::kBrand || first == screen_colors::kTitle || first == screen_colors::kEnding)
      return true;
  }
  return false;
}

// For a second start within one test: the game's files and the frame hook stay as they are.
void GameTest::PrepareNextStart() {
  ResetGameState();
  plat::headless::ResetAudio();
}

void GameTest::TearDown() {
  // Removed first, because the hook refers to this test object and must not run once the fixture
  // is being taken apart.
  plat::headless::SetFrameHook(nullptr);
  frame_hook_ = nullptr;
  g_engine_parts = EngineParts{};
  g_shell_hooks = ShellHooks{};
  g_settings_providers = SettingsProviders{};
  g_driver_chooser = nullptr;
  std::error_code ignored;
  // Leaves whatever folder the test made current; a failure is ignored so that the rest of the
  // teardown still runs.
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
  SetSoundThreadEnabled(true);
  plat::headless::ResetAudio();
  EngineTest::TearDown();
}

void GameTest::WriteGame() {
  if (loose)
    game.WriteLooseFolders(program_folder());
  else
    game.WriteArchives(program_folder());
  // The files are in place and the program has not started, so a test can still change them on
  // disk here.
  if (on_game_written) on_game_written();
}

int GameTest::RunProgram(const std::string& options) {
  WriteGame();
  WireLayers();
  // The program path is quoted so that a folder with spaces stays one argument.
  SetProcessCommandLine("\"" + InFolder("quoral") + "\"" + (options.empty() ? "" : " " + options));
  return WinMain(nullptr, nullptr, ProcessCommandLine().c_str(), 1);
}

int GameTest::RunInGame(std::function<void()> body, const std::string& options) {
  WriteGame();
  WireLayers();
  // The function put into the table captures nothing and finds the body through this pointer. The
  // body lives only as long as this call, and calls must not be nested, since an inner one would
  // clear the pointer.
  static std::function<void()>* current = nullptr;
  current = &body;
  // Set after WireLayers, which would otherwise put its own entries over these two.
  g_engine_parts.brand_screen = nullptr;
  g_engine_parts.run_game = [](const char*, int32_t) -> int32_t {
    (*current)();
    return 0;
  };
  SetProcessCommandLine("\"" + InFolder("quoral") + "\"" + (options.empty() ? "" : " " + options));
  int code = WinMain(nullptr, nullptr, ProcessCommandLine().c_str(), 1);
  current = nullptr;
  return code;
}

void GameTest::OnFrame(std::function<void(uint64_t frame)> hook) { frame_hook_ = std::move(hook); }

uint64_t GameTest::Frame() { return plat::headless::FrameCount(); }

void GameTest::WriteSettings(const std::string& lines) {
  // Replaces the whole file. Binary mode keeps the line ends as written, so the lines must bring
  // their own.
  std::ofstream(InFolder("quoral.ini"), std::ios::binary) << "[QUORAL]\r\n" << lines;
}

std::string GameTest::Setting(const std::string& key) {
  return plat::GetProfileString(InFolder("quoral.ini"), "QUORAL", key, "", 255);
}

// Each line keeps its newline, so a test must expect it in the text.
std::vector<std::string> GameTest::DebugLines() {
  std::string text = plat::headless::TakeDebugOutput();
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // Text after the last newline is still a line: in "ab\ncd" the second starts at 3, end becomes
    // 4, and the two characters "cd" are taken.
    if (end == std::string::npos) end = text.size() - 1;
    lines.push_back(text.substr(start, end + 1 - start));
    start = end + 1;
  }
  return lines;
}

// A copy, so it can be compared after later frames have changed the window. Without a main window
// the picture is empty.
ArgbImage GameTest::Client() {
  ArgbImage image;
  plat::ClientPixels fb = plat::ClientFramebuffer(plat::MainWindowHandle());
  if (!fb.pixels) return image;
  image.width = fb.width;
  image.height = fb.height;
  for (int32_t y = 0; y < fb.height; ++y)
    image.pixels.insert(image.pixels.end(), fb.pixels + y * fb.stride, fb.pixels + y * fb.stride + fb.width);
  return image;
}

}  // namespace support
