// Stand-in for the game host until it is built: the base interpreter, no game screen.
#include "game/game_host.h"

#include "archive/source.h"
#include "game/game_screen.h"
#include "game/picture_loader.h"
#include "pixel/dib_surface.h"
#include "script/variables.h"
#include "shell/app_state.h"

// Hands state creation, page runs and command execution to the base script classes, so scripts run
// without a game screen, while RunGame returns 0 at once. Script text and the SYSTEM picture still
// come from the real sources.
GameScriptStateGroup::~GameScriptStateGroup() = default;
ScriptState* GameScriptStateGroup::NewState() { return ScriptStateGroup::NewState(); }
int32_t GameScriptStateGroup::Run(int32_t page) { return ScriptStateGroup::Run(page); }
int32_t GameScriptStateGroup::OnMessage(int32_t, intptr_t, intptr_t) { return 0; }
void GameScriptStateGroup::AddSfsName(std::string_view name) { sfs_names.emplace_back(name); }
ScriptState* GameScriptState::Execute() { return ScriptState::Execute(); }

int32_t RunGame(const char*, int32_t) { return 0; }
void FontChangedCheck(uint32_t) {}
// The name is passed on unchanged, and *out is written even when the source lacks the file; the
// result alone tells whether it exists.
int32_t ResolveDataPath(Source* source, std::string_view name, std::string* out) {
  if (out) *out = name;
  return SourceExists(source, name);
}
std::unique_ptr<uint8_t[]> LoadScriptText(std::string_view name, uint32_t* size_out) {
  return std::unique_ptr<uint8_t[]>(SourceLoadTextFile(g_sources.script, name, {}, size_out));
}
void ReleaseVariableSnapshot() { ClearVariableSnapshot(); }
void ApplyMessageWindowColor(const GameSettings&) {}
void LoadSystemPicture(Source* system) {
  delete g_system_picture;
  // release() leaves the picture owned by the global, which is why the next load deletes it first.
  g_system_picture = LoadImage(system, "SYSTEM", 0, 0, nullptr).release();
}
