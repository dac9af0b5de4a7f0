// Stand-in for the picture commands until they are built: nothing is drawn.
#include "game/picture_commands.h"

#include "not_built.h"

void ComposeEventCG(std::string_view) {}
void ComposeCharacter(std::string_view, int32_t) {}
void FadeToBlack() {}
void FadeToWhite() {}
void CommitPicture() {}
ScriptState* ExecutePictureCommand(ScriptState* node) { ThrowNotBuilt(node); }
