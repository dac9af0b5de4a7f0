// Windows and the message queue on the headless backend.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/headless/windowing.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "support/client_picture.h"
#include "support/harness.h"
#include "support/png_io.h"

namespace {

// Exercises window creation, the message queue, painting, window properties, the main window's
// framebuffer and key translation through the calls in plat. Each test starts with the class
// "Plain" freshly registered and an empty g_seen. Windows of that class hand their messages to
// RecordingProc, which notes them and mostly passes them on to the default handling. Tests then
// compare two views: the order in which messages leave the queue, and what the window procedure
// received, which also includes messages that were sent without being queued.
struct Seen {
  uint32_t message;
  plat::WParam wparam;
  plat::LParam lparam;
};
std::vector<Seen> g_seen;
// RecordingProc's answer to kWmCreate. With -1, CreateWindowEx gives null; SetUp restores 0 so
// that one test's refusal does not reach the next.
plat::LResult g_create_answer = 0;
void* g_create_params = nullptr;

// Records before handling, so a message sent from inside the default handling lands after the one
// that caused it.
plat::LResult RecordingProc(plat::Window* w, uint32_t message, plat::WParam wparam, plat::LParam lparam) {
  g_seen.push_back({message, wparam, lparam});
  if (message == plat::kWmCreate) {
    g_create_params = reinterpret_cast<plat::CreateInfo*>(lparam)->create_params;
    return g_create_answer;
  }
  // An answer computed from the argument shows that SendMessage returns this procedure's result:
  // 41 gives 42.
  if (message == plat::kWmUser) return plat::LResult(wparam + 1);
  return plat::DefWindowProc(w, message, wparam, lparam);
}

class WindowQueue : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_seen.clear();
    g_create_answer = 0;
    plat::WindowClassInfo info;
    info.proc = RecordingProc;
    info.class_name = "Plain";
    // Succeeds only while the name is free, so no registration of "Plain" may be left over from an
    // earlier test in the same process.
    ASSERT_TRUE(plat::RegisterWindowClass(info));
    EXPECT_FALSE(plat::RegisterWindowClass(info));  // the name is taken
  }
  // The framebuffer test expects a client area of 800 by 600 from this outer size of 806 by 647.
  plat::Window* MakeMain() {
    return plat::CreateWindowEx(0, "Plain", "main", plat::kWsCaption | plat::kWsVisible, 0, 0, 806, 647, nullptr,
                                nullptr, nullptr);
  }
  // Without the caption and visible styles the window does not count as the main one, so a test
  // may make several.
  plat::Window* MakePlain() {
    return plat::CreateWindowEx(0, "Plain", "plain", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr);
  }
  // Drains the queue, dispatching as it goes, and returns the message numbers in the order they
  // came out. Messages delivered by SendMessage show up in g_seen but not here.
  std::vector<uint32_t> DispatchAll() {
    std::vector<uint32_t> order;
    plat::Message m;
    while (plat::PeekMessage(m, true)) {
      order.push_back(m.message);
      plat::DispatchMessage(m);
    }
    return order;
  }
};

TEST_F(WindowQueue, CreationPassesTheCreatorsValueAndMinusOneRefusesTheWindow) {
  int marker = 0;
  plat::Window* w = plat::CreateWindowEx(0, "Plain", "x", 0, 0, 0, 1, 1, nullptr, nullptr, &marker);
  ASSERT_TRUE(plat::IsWindow(w));
  EXPECT_EQ(g_create_params, &marker);
  g_create_answer = -1;
  EXPECT_EQ(plat::CreateWindowEx(0, "Plain", "y", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(plat::CreateWindowEx(0, "NoSuchClass", "z", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr), nullptr);
  EXPECT_FALSE(plat::UnregisterWindowClass("Plain"));  // still in use
  EXPECT_EQ(plat::FindWindowByClass("Plain"), w);
}

TEST_F(WindowQueue, PostedMessagesKeepOrderAndPointerSizedArguments) {
  plat::Window* w = MakePlain();
  // Creating the window has already recorded messages; clearing them makes index 0 the first
  // posted one.
  g_seen.clear();
  // Both values need more than 32 bits, so a queue that narrowed its arguments would fail the
  // comparisons below.
  const plat::WParam big_w = plat::WParam(0x123456789ABCDEF0ull);
  const plat::LParam big_l = plat::LParam(-0x123456789ALL);
  EXPECT_TRUE(plat::PostMessage(w, plat::kWmCommand, big_w, big_l));
  EXPECT_TRUE(plat::PostMessage(w, plat::kWmChar, 'a', 1));
  plat::Message peeked;
  ASSERT_TRUE(plat::PeekMessage(peeked, false));  // a look leaves it queued
  EXPECT_EQ(peeked.message, plat::kWmCommand);
  EXPECT_EQ(DispatchAll(), (std::vector<uint32_t>{plat::kWmCommand, plat::kWmChar}));
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].wparam, big_w);
  EXPECT_EQ(g_seen[0].lparam, big_l);
  EXPECT_EQ(plat::SendMessage(w, plat::kWmUser, 41, 0), 42);  // sent at once, with an answer
}

TEST_F(WindowQueue, PaintComesOnlyWhenTheQueueIsEmptyAndOnce) {
  plat::Window* w = MakePlain();
  // Invalidated before the character is posted, yet the paint message is expected after it.
  plat::InvalidateWindow(w);
  plat::PostMessage(w, plat::kWmChar, 'a', 0);
  EXPECT_EQ(DispatchAll(), (std::vector<uint32_t>{plat::kWmChar, plat::kWmPaint}));
  EXPECT_TRUE(DispatchAll().empty());
}

TEST_F(WindowQueue, QuitEndsGetMessageAndDestroyingDropsPendingMessages) {
  plat::Window* a = MakePlain();
  plat::Window* b = MakePlain();
  plat::PostMessage(a, plat::kWmChar, 'a', 0);
  plat::PostMessage(b, plat::kWmChar, 'b', 0);
  // The character for a is still queued here; the first message fetched below must already be the
  // one for b.
  EXPECT_TRUE(plat::DestroyWindow(a));
  EXPECT_FALSE(plat::IsWindow(a));
  EXPECT_FALSE(plat::PostMessage(a, plat::kWmChar, 'c', 0));
  plat::PostQuitMessage(3);
  plat::Message m;
  ASSERT_TRUE(plat::GetMessage(m));
  EXPECT_EQ(m.window, b);
  // The quit message ends the loop with false but still fills m, with the exit code 3 in wparam.
  EXPECT_FALSE(plat::GetMessage(m));
  EXPECT_EQ(m.message, plat::kWmQuit);
  EXPECT_EQ(m.wparam, 3u);
}

TEST_F(WindowQueue, CloseByDefaultDestroysAndPropertiesComeAndGo) {
  plat::Window* w = MakePlain();
  int value = 0;
  EXPECT_TRUE(plat::SetProp(w, "CQDWINDOW_THIS", &value));
  EXPECT_EQ(plat::GetProp(w, "CQDWINDOW_THIS"), &value);
  EXPECT_EQ(plat::GetProp(w, "other"), nullptr);
  EXPECT_EQ(plat::RemoveProp(w, "CQDWINDOW_THIS"), &value);
  EXPECT_EQ(plat::GetProp(w, "CQDWINDOW_THIS"), nullptr);
  // Sent, not posted, so the window is gone when the call returns: RecordingProc passes the close
  // on to DefWindowProc, which destroys the window.
  plat::SendMessage(w, plat::kWmClose, 0, 0);
  EXPECT_FALSE(plat::IsWindow(w));
  EXPECT_EQ(g_seen.back().message, plat::kWmDestroy);
}

TEST_F(WindowQueue, OneMainWindowWithAnInMemoryFramebuffer) {
  plat::Window* main = MakeMain();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(plat::MainWindowHandle(), main);
  EXPECT_EQ(MakeMain(), nullptr);  // only one
  plat::ClientPixels fb = plat::ClientFramebuffer(main);
  ASSERT_NE(fb.pixels, nullptr);
  EXPECT_EQ(fb.width, 800);
  EXPECT_EQ(fb.height, 600);
  EXPECT_EQ(fb.pixels[0], 0xFF000000u);
  // The last pixel of the last row. Rows are stride pixels apart here, while the decoded picture
  // below is indexed with its width of 800.
  fb.pixels[799 + 599 * fb.stride] = 0xFF123456u;
  uint64_t before = plat::headless::PresentCount();
  plat::PresentClient(main);
  EXPECT_EQ(plat::headless::PresentCount(), before + 1);
  EXPECT_EQ(plat::ClientFramebuffer(MakePlain()).pixels, nullptr);

  // The picture is saved as it stands, for golden pictures.
  ASSERT_TRUE(support::SaveClientPng(InFolder("client.png")));
  std::ifstream in(InFolder("client.png"), std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  support::ArgbImage image;
  ASSERT_TRUE(support::DecodePng(bytes, image));
  EXPECT_EQ(image.width, 800);
  EXPECT_EQ(image.pixels[799 + 599 * 800], 0xFF123456u);
  EXPECT_EQ(image.pixels[0], 0xFF000000u);
}

TEST_F(WindowQueue, KeyMessagesGiveCharactersOnlyForCharacterKeys) {
  plat::Window* w = MakePlain();
  plat::PostKeyMessage(w, plat::kWmKeyDown, plat::kVkReturn, 1, 0);
  plat::PostKeyMessage(w, plat::kWmKeyDown, plat::kVkF1, 1, 0);
  plat::Message m;
  std::vector<uint32_t> order;
  while (plat::PeekMessage(m, true)) {
    order.push_back(m.message);
    // The character is queued behind what already waits, so Return's kWmChar comes out after the
    // F1 key press, and F1 adds none.
    plat::TranslateMessage(m);
  }
  EXPECT_EQ(order, (std::vector<uint32_t>{plat::kWmKeyDown, plat::kWmKeyDown, plat::kWmChar}));
}

TEST_F(WindowQueue, TheOuterRectangleAddsCaptionBorderAndBar) {
  plat::WindowRect r{100, 100, 900, 700};
  plat::AdjustWindowRectEx(r, 0x10CA0000, true, 0);
  // The client area is 900 - 100 = 800 wide; a border of 3 on each side makes 806.
  EXPECT_EQ(r.right - r.left, 806);
  EXPECT_EQ(r.bottom - r.top, 600 + 3 + 3 + 24 + plat::kMenuBarHeight);
}

}  // namespace
