// The two characters, drawn in the 384 x 600 space of their standing pictures: a body
// (hair, head, clothes) and a face (eyes, brows, mouth, blush) laid over it. The event
// pictures draw the same figures placed and scaled by a transform.
#pragma once

#include "demogen/canvas.h"
#include "demogen/path.h"

namespace demogen {

enum class Who { kMidori, kChinatsu };
enum class Outfit { kEveryday, kYukata };
enum class Expression { kSmile, kSurprised, kTroubled, kLaugh };

constexpr int kFigureWidth = 384, kFigureHeight = 600;

void DrawBody(Canvas& c, Who who, Outfit outfit, const Affine& place);
void DrawFace(Canvas& c, Who who, Expression expression, const Affine& place);
// The head alone (face and front hair), covering a face drawn before: for overlays that
// change an expression inside a composed picture.
void DrawHead(Canvas& c, Who who, const Affine& place);

}  // namespace demogen
