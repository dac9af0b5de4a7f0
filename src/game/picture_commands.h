// The picture commands and the screen transitions: event pictures and characters composed
// into the work picture, the dissolve that shows it, the fades to black and white, the white
// flash and the ending fade.
#pragma once

#include <cstdint>
#include <string_view>

class ScriptState;

// Draws the event picture's base and its overlays into the work picture.
void ComposeEventCG(std::string_view code);
// Draws a character code's background, body and face into the work picture; kind 3 places
// the character on the right (CHR), any other kind on the left (CHL).
void ComposeCharacter(std::string_view code, int32_t kind);

// The scene made plain at once: the work picture filled, the scene picture shown plainly with
// it. Only the flags the caller changes are changed.
void FillScene(uint32_t color);

void FadeToBlack();
void FadeToWhite();
// Shows a pending composition: at once, or with the dissolve.
void CommitPicture();

// GRP, CHR, CHL, FLS, END and SED; returns the next node.
ScriptState* ExecutePictureCommand(ScriptState* node);
