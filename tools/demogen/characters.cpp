// The character pictures by the game's naming: bodies L + "00" + pp + "00" and faces
// L + "0000" + ff, transparent so that they compose over a background. Midori is letter A,
// Chinatsu letter B; body 01 everyday clothes, 02 yukata; face 01 smile, 02 surprised,
// 03 troubled, 04 laughing.
#include "demogen/assets.h"
#include "demogen/figures.h"
#include "demogen/picture_files.h"

namespace demogen {

std::vector<Asset> MakeCharacters() {
  std::vector<Asset> out;
  const struct {
    Who who;
    char letter;
  } people[2] = {{Who::kMidori, 'A'}, {Who::kChinatsu, 'B'}};
  for (const auto& person : people) {
    const std::string l(1, person.letter);
    for (int body = 1; body <= 2; ++body) {
      Canvas c(kFigureWidth, kFigureHeight);
      DrawBody(c, person.who, body == 1 ? Outfit::kEveryday : Outfit::kYukata, Affine{});
      out.push_back({l + "000" + std::to_string(body) + "00.png", EncodePng(c)});
    }
    const Expression faces[4] = {Expression::kSmile, Expression::kSurprised, Expression::kTroubled, Expression::kLaugh};
    for (int face = 1; face <= 4; ++face) {
      Canvas c(kFigureWidth, kFigureHeight);
      DrawFace(c, person.who, faces[face - 1], Affine{});
      out.push_back({l + "00000" + std::to_string(face) + ".png", EncodePng(c)});
    }
  }
  return out;
}

}  // namespace demogen
