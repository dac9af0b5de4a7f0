// Lettering on the pictures (the title, the logo, labels and buttons), rendered with FreeType
// from the IPA fonts that the setup installs, found through fontconfig.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "demogen/canvas.h"

namespace demogen {

enum class Face { kGothic, kMincho };

// Horizontal text: the pen starts at x on the baseline y; vertical text: glyphs stacked
// downwards, centred on x, the first one's top at y.
struct TextStyle {
  Face face = Face::kGothic;
  int size = 16;
  float spacing = 0;  // extra advance after each character, in pixels
  bool vertical = false;
};

class Lettering {
 public:
  // Opens both faces; throws std::runtime_error naming the missing font package.
  Lettering();
  ~Lettering();
  Lettering(const Lettering&) = delete;
  Lettering& operator=(const Lettering&) = delete;

  // The text's coverage on a canvas of the given size.
  Mask Text(const TextStyle& style, const std::string& utf8, float x, float y, int width, int height);
  // The advance of the text along its direction.
  float Advance(const TextStyle& style, const std::string& utf8);

 private:
  FT_Library library_ = nullptr;
  FT_Face faces_[2] = {nullptr, nullptr};
};

// Text whose pen start is chosen so that the text is centred on x.
Mask CenteredText(Lettering& lettering, const TextStyle& style, const std::string& utf8, float x, float baseline,
                  int width, int height);

}  // namespace demogen
