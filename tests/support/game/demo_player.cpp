// The person playing the demo: what the window shows, and the walk-through of steps.
#include "support/game/demo_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "draw/screen_objects.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/message_window.h"
#include "pixel/dib_surface.h"
#include "pixel/draw_params.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/sjis.h"

namespace support {
namespace {

// The pictures of the screens the person tells apart, as the game names them.
const char* const kScreenPictures[] = {"brand", "title/title", "title/end", "turnbg", "select/selbg"};

// Without flags the opacity does not count. With flags set the picture must have reached 255, so
// one halfway through a fade, at 128, is not fully shown.
bool FullyShown(const DrawParams& p) { return p.flags == 0 || p.opacity == 255; }

// The page icon is the last thing the message window holds while a page waits.
bool PageIconUp() {
  if (!g_message_window) return false;
  auto* icon = dynamic_cast<ImageObject*>(g_message_window->LastChild());
  // Source and rectangle must both match, since other objects may be cut from the same system
  // picture.
  return icon && icon->source() == g_system_picture && icon->content() == Rect{752, 408, 776, 432};
}

// The choice panel in the top layer: the height of its piece of the system picture tells its lines.
int ChoicePanelLines() {
  if (!ScreenLayers[kScreenLayerCount - 1]) return 0;
  for (Node* node = ScreenLayers[kScreenLayerCount - 1]->FirstChild(); node; node = node->NextSibling()) {
    auto* panel = dynamic_cast<ImageObject*>(node);
    if (!panel || panel->source() != g_system_picture || panel->content().left != 72 || panel->content().top != 240)
      continue;
    switch (panel->content().bottom) {
      case 280: return 1;
      case 322: return 2;
      case 364: return 3;
    }
  }
  return 0;
}

}  // namespace

const char* MomentName(Moment moment) {
  switch (moment) {
    case Moment::kNone: return "nothing";
    case Moment::kBrand: return "brand";
    case Moment::kTitle: return "title";
    case Moment::kEnding: return "ending";
    case Moment::kClickWait: return "click wait";
    case Moment::kChoice: return "choice";
    case Moment::kTurnCard: return "turn card";
    case Moment::kSelection: return "selection";
    case Moment::kBacklog: return "backlog";
  }
  return "?";
}

namespace {
// For a height of 600 the rows are 150, 300 and 450. Sampling and comparing both go through here,
// so they look at the same rows.
int RowOf(int i, int height) { return height * (i + 1) / 4; }
}  // namespace

// A picture that is missing or cannot be decoded fails the test but does not stop the others from
// loading. It gets no entry, so Shows answers false for it.
ScreenPictures::ScreenPictures(const GameFolder& game) {
  for (const char* name : kScreenPictures) {
    const std::vector<uint8_t>* file = game.Find(GameFolder::kScript, std::string(name) + ".png");
    ArgbImage picture;
    if (!file || !DecodePng(*file, picture)) {
      ADD_FAILURE() << "the game has no picture " << name;
      continue;
    }
    Rows& rows = pictures_[name];
    rows.width = picture.width;
    rows.height = picture.height;
    for (int i = 0; i < 3; ++i) {
      auto row = picture.pixels.begin() + ptrdiff_t(RowOf(i, picture.height)) * picture.width;
      rows.pixels[i].assign(row, row + picture.width);
    }
  }
}

// The pointer must be null or point to a DibSurface, because the cast is not checked. Size and
// depth are compared first: the row comparison reads four bytes for each pixel and would run past
// a smaller picture.
bool ScreenPictures::Shows(const void* surface, const std::string& name) const {
  auto it = pictures_.find(name);
  const auto* picture = static_cast<const DibSurface*>(surface);
  if (it == pictures_.end() || !picture) return false;
  const Rows& expected = it->second;
  const DibView& view = picture->view();
  if (view.width() != expected.width || view.height() != expected.height || view.bit_count() != 32) return false;
  for (int i = 0; i < 3; ++i)
    if (std::memcmp(view.Row(RowOf(i, expected.height)), expected.pixels[i].data(), size_t(expected.width) * 4))
      return false;
  return true;
}

Look LookAtWindow(const ScreenPictures& pictures) {
  Look look;
  if (!g_window_root) return look;
  // The screens outside the story are adopted by the window object above the game's layers.
  for (Node* node = g_window_root->LastChild(); node; node = node->PreviousSibling()) {
    if (auto* canvas = dynamic_cast<CanvasObject*>(node)) {
      const DrawParams& p = canvas->draw_params();
      // The backlog has no picture to compare, so it is known by its 800 pixel wide canvas drawn
      // at opacity 192.
      if (canvas->surface()->view().width() == 800 && p.flags == kDrawOpacity && p.opacity == 192) {
        look.moment = Moment::kBacklog;
        return look;
      }
      continue;
    }
    auto* image = dynamic_cast<ImageObject*>(node);
    if (!image) continue;
    const void* source = image->source();
    // A known screen that is still fading gives kNone and ends the search. Going on would report a
    // page or choice that lies underneath it.
    const bool full = FullyShown(image->draw_params());
    if (pictures.Shows(source, "brand"))
      look.moment = full ? Moment::kBrand : Moment::kNone;
    else if (pictures.Shows(source, "title/title"))
      look.moment = full ? Moment::kTitle : Moment::kNone;
    else if (pictures.Shows(source, "title/end"))
      look.moment = full ? Moment::kEnding : Moment::kNone;
    else if (pictures.Shows(source, "turnbg"))
      look.moment = full ? Moment::kTurnCard : Moment::kNone;
    else if (pictures.Shows(source, "select/selbg"))
      look.moment = Moment::kSelection;
    else
      continue;
    return look;
  }
  // Reached only when no outside screen was found. A choice panel is looked for before the page
  // icon, so it wins if both are up.
  if ((look.choices = ChoicePanelLines()) > 0)
    look.moment = Moment::kChoice;
  else if (PageIconUp())
    look.moment = Moment::kClickWait;
  return look;
}

std::string NewestMessage() { return BacklogList.empty() ? std::string() : plat::Cp932ToUtf8(BacklogList.back()); }

// Buttons lie 24 pixels apart: button 2 is aimed at y 452 + 48 = 500.
Target WindowButton(int button) { return {776, 452 + 24 * button}; }
Target ChoiceLine(int index) { return {400, 168 + 42 * index}; }

// Aims at the button's middle: "A" gives 36 + 85 = 121 and "AB" gives 36 + 178 = 214. A two-letter
// button spans the places of both its letters, 36 to 392 for "AB". An unknown name throws
// std::out_of_range.
Target SelectionButton(const std::string& name) {
  static const std::map<std::string, int> kLeft = {{"A", 36},  {"B", 222}, {"C", 408},
                                                   {"D", 594}, {"AB", 36}, {"CD", 408}};
  const int width = name.size() == 2 ? 356 : 170;
  return {kLeft.at(name) + width / 2, 347};
}

// Person and pictures are kept by reference and must outlive the walk-through.
Walkthrough::Walkthrough(ScriptedPerson& person, const ScreenPictures& pictures)
    : person_(person), pictures_(pictures) {}

// Not for choice panels: the step carries a line count of 0, while a panel shown has at least one
// line, so it would never match. AtChoice sets the count.
Walkthrough& Walkthrough::At(Moment moment, std::string name, std::function<void()> act) {
  steps_.push_back({moment, {}, 0, {}, std::move(act), std::move(name)});
  return *this;
}

Walkthrough& Walkthrough::AtPage(std::string text, std::string name, std::function<void()> act) {
  steps_.push_back({Moment::kClickWait, std::move(text), 0, {}, std::move(act), std::move(name)});
  return *this;
}

Walkthrough& Walkthrough::AtChoice(int lines, std::string name, std::function<void()> act) {
  steps_.push_back({Moment::kChoice, {}, lines, {}, std::move(act), std::move(name)});
  return *this;
}

Walkthrough& Walkthrough::When(std::function<bool()> state, std::string name, std::function<void()> act) {
  // The kNone here is only a filler, since OnFrame does not compare the moment of a step that has
  // a state.
  steps_.push_back({Moment::kNone, {}, 0, std::move(state), std::move(act), std::move(name)});
  return *this;
}

int Walkthrough::Waits(const std::string& text) const {
  int n = 0;
  // A page counts once however often it holds the text, and an empty text counts every page.
  for (const std::string& page : waited_pages_) n += page.find(text) != std::string::npos;
  return n;
}

Walkthrough& Walkthrough::AnswerOnFrame(int n) {
  // Lower values are raised to 2, because on a moment's first frame the window may not show it
  // yet.
  answer_frame_ = std::max(n, 2);
  return *this;
}

Walkthrough& Walkthrough::TakeFirstChoices() {
  first_choices_ = true;
  return *this;
}

std::string Walkthrough::Waiting() const {
  if (Done()) return "nothing (every step taken)";
  const Step& step = steps_[next_];
  return "step " + std::to_string(next_ + 1) + " '" + step.name + "' (" + MomentName(step.moment) +
         (step.text.empty() ? "" : " with '" + step.text + "'") + ")";
}

// Takes at most one step a frame, in the order the steps were added. A pending state step is tried
// first; until it holds, moments get plain answers.
void Walkthrough::OnFrame() {
  const Look look = LookAtWindow(pictures_);
  // A panel with another number of lines counts as a new moment. The counter meets answer_frame_
  // only once before it restarts, so each moment is answered once.
  if (look.moment != previous_.moment || look.choices != previous_.choices) frames_in_moment_ = 0;
  previous_ = look;
  if (!Done() && steps_[next_].when) {
    const Step& step = steps_[next_];
    frames_in_state_ = step.when() ? frames_in_state_ + 1 : 0;
    if (frames_in_state_ == 2) {
      frames_in_state_ = 0;
      journal_.push_back("state: " + step.name);
      // Advanced before acting, so Done and Waiting already speak of the following step inside
      // act. The action must not add steps, because growing the list could move the step that is
      // running.
      ++next_;
      step.act();
      return;
    }
  }
  // The person answers on the moment's second frame (the window then shows what the game put
  // up) or later.
  if (++frames_in_moment_ != answer_frame_ || look.moment == Moment::kNone) return;

  const std::string page = look.moment == Moment::kClickWait ? NewestMessage() : std::string();
  if (look.moment == Moment::kClickWait) waited_pages_.push_back(page);
  if (!Done()) {
    const Step& step = steps_[next_];
    // The page text is searched for a piece, so a step may name just a few words of it. The line
    // counts must be equal, and they are 0 for moments other than a choice.
    if (!step.when && step.moment == look.moment && (step.text.empty() || page.find(step.text) != std::string::npos) &&
        step.choices == look.choices) {
      journal_.push_back(std::string(MomentName(look.moment)) + ": " + step.name);
      ++next_;
      step.act();
      return;
    }
  }
  journal_.push_back(std::string(MomentName(look.moment)) + (page.empty() ? "" : " '" + page + "'"));
  PlainAnswer(look);
}

void Walkthrough::PlainAnswer(const Look& look) {
  switch (look.moment) {
    case Moment::kBrand:
    case Moment::kTitle:
    case Moment::kEnding:
    case Moment::kTurnCard:
      person_.MovesCursor(400, 300);
      person_.Clicks(0);
      break;
    case Moment::kClickWait:
      // Waits 3, 6, 9 and so on get Enter.
      if (++plain_waits_ % 3 == 0) {
        person_.PressesKey(plat::kDikReturn);
      } else {
        person_.MovesCursor(400, 300);  // away from the window's buttons
        person_.Clicks(0);
      }
      break;
    case Moment::kBacklog: person_.Clicks(1); break;
    case Moment::kChoice:
    case Moment::kSelection:
      if (first_choices_) {
        const Target target = look.moment == Moment::kChoice ? ChoiceLine(0) : SelectionButton("A");
        person_.MovesCursor(target.x, target.y);
        // The click is set two frames ahead, after the cursor has moved onto the target.
        person_.Clicks(0, plat::headless::FrameCount() + 2);
        break;
      }
      ADD_FAILURE() << "a " << MomentName(look.moment) << " the walk-through does not expect; it waits for "
                    << Waiting();
      person_.PressesKey(plat::kDikF12);  // ends the game instead of hanging
      break;
    case Moment::kNone: break;
  }
}

}  // namespace support
