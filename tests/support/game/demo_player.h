// A person playing a real game on the headless backend, driven by what the window shows: the
// brand, title and ending pictures, the click wait with its page icon and the text above it,
// a choice panel, the turn card, the selection screen and the backlog. A walk-through is a
// list of steps, each waiting for one such moment (and, for a click wait, for a piece of its
// text); every moment the walk-through does not name gets the plain answer (a click), and a
// choice or a selection screen it does not name fails the test.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/game/harness.h"
#include "support/person.h"

namespace support {

enum class Moment {
  kNone,       // something moving, or nothing the person is asked about
  kBrand,      // the brand picture, fully shown
  kTitle,      // the title picture, fully shown
  kEnding,     // the ending picture, fully shown
  kClickWait,  // a page waits for the player: the page icon is up
  kChoice,     // a choice panel of one to three lines
  kTurnCard,   // the turn card, fully shown
  kSelection,  // the selection screen of the turn
  kBacklog,    // the backlog screen
};
const char* MomentName(Moment moment);

// The pictures of the screens outside the story, decoded from the game's own files, by which
// the person tells the brand, title, ending, turn and selection screens apart.
class ScreenPictures {
 public:
  explicit ScreenPictures(const GameFolder& game);
  // Whether the object shows the picture of that base name (e.g. "title/title").
  bool Shows(const void* surface, const std::string& name) const;

 private:
  // Of each picture, its size and the three rows the comparison reads (a quarter, a half and
  // three quarters down): enough to tell the game's full-screen pictures apart.
  struct Rows {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels[3];
  };
  std::map<std::string, Rows> pictures_;
};

struct Look {
  Moment moment = Moment::kNone;
  int choices = 0;  // kChoice: the panel's lines
};
// What the window shows now (read at the start of a frame: the picture of the frame before).
Look LookAtWindow(const ScreenPictures& pictures);

// The newest message as UTF-8 (the text of the current page).
std::string NewestMessage();

// Screen points the person aims at.
struct Target {
  int x, y;
};
Target WindowButton(int button);  // 0 backlog, 1 skip, 2 auto, 3 quick save, 4 quick load
Target ChoiceLine(int index);
Target SelectionButton(const std::string& name);  // "A" .. "D", "AB", "CD"

class Walkthrough {
 public:
  struct Step {
    Moment moment;
    std::string text;            // kClickWait: a piece of the page's text that must be shown
    int choices = 0;             // kChoice: the panel's lines
    std::function<bool()> when;  // instead of a moment: a state of the game
    std::function<void()> act;
    std::string name;  // for failures
  };

  Walkthrough(ScriptedPerson& person, const ScreenPictures& pictures);

  Walkthrough& At(Moment moment, std::string name, std::function<void()> act);
  Walkthrough& AtPage(std::string text, std::string name, std::function<void()> act);
  Walkthrough& AtChoice(int lines, std::string name, std::function<void()> act);
  // Waits for the state instead of a moment: acts on the second frame in a row that it holds
  // (the first that shows it), within any moment.
  Walkthrough& When(std::function<bool()> state, std::string name, std::function<void()> act);

  // The person answers on the moment's n-th frame (2 by default: the first frame that shows
  // it); a larger n is the time spent looking at each page or screen.
  Walkthrough& AnswerOnFrame(int n);
  // A choice or a selection screen the walk-through does not name gets its first line or its
  // leftmost button, instead of failing the test.
  Walkthrough& TakeFirstChoices();

  // Call at the start of every frame.
  void OnFrame();

  bool Done() const { return next_ == steps_.size(); }
  // The step the person waits for, for failures.
  std::string Waiting() const;
  // Every moment answered, in order, with the step taken there, for failures.
  const std::vector<std::string>& Journal() const { return journal_; }
  // The texts of the pages that waited for the player, in order.
  const std::vector<std::string>& WaitedPages() const { return waited_pages_; }
  bool Waited(const std::string& text) const { return Waits(text) > 0; }
  int Waits(const std::string& text) const;

  // The plain answers: a left click in the middle of the screens and click waits (every third
  // click wait answered with Enter instead, so both ways of going on are used throughout).
  void PlainAnswer(const Look& look);

 private:
  ScriptedPerson& person_;
  const ScreenPictures& pictures_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  Look previous_;
  int frames_in_moment_ = 0;
  int frames_in_state_ = 0;
  int answer_frame_ = 2;
  bool first_choices_ = false;
  int plain_waits_ = 0;
  std::vector<std::string> journal_;
  std::vector<std::string> waited_pages_;
};

}  // namespace support
