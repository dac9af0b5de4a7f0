// The game's script host: one run of the game (RunGame), the host group that builds the game
// screen around the interpreter, the node that routes the game's commands, and the services
// the commands share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_state.h"

struct GameSettings;
class Source;

class GameScriptStateGroup : public ScriptStateGroup {
 public:
  GameScriptStateGroup() = default;
  ~GameScriptStateGroup() override;

  ScriptState* NewState() override;
  // 0 end, 1 back to the title, 2 + slot load that slot.
  int32_t Run(int32_t page) override;
  // 0x5000 resets the scene's window and sound (1); 0x5001 loads the script text named by a
  // and answers with the new buffer (the caller deletes it with delete[]).
  intptr_t OnMessage(int32_t message, intptr_t a, intptr_t b) override;

  // Upper-cased, unique without regard to case.
  void AddSfsName(std::string_view name);
  std::vector<std::string> sfs_names;
};

class GameScriptState : public ScriptState {
 public:
  using ScriptState::ScriptState;
  ScriptState* Execute() override;
};

// 0 or 1: the title first; n >= 2 loads slot n - 2. Returns 0 to end, 1 for the title again,
// 2 + slot to load that slot.
int32_t RunGame(const char* script, int32_t mode);

// The message line's per-character hook: ScriptException 3 once the message font changed.
void FontChangedCheck(uint32_t argument);
// 1 when the source holds the name; out (when given) receives it.
int32_t ResolveDataPath(Source* source, std::string_view name, std::string* out);
// A script text of the script source, NUL-terminated; a missing one is fatal.
std::unique_ptr<uint8_t[]> LoadScriptText(std::string_view name, uint32_t* size_out);
void ReleaseVariableSnapshot();
// The message window's frame tinted with the base colour (nothing without a window).
void ApplyMessageWindowColor(const GameSettings& settings);
// The picture "SYSTEM" of the system source, kept for the whole program.
void LoadSystemPicture(Source* system);
