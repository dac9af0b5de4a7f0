// Stand-in for the text window until it is built: a transparent canvas that shows nothing.
#include "game/text_window.h"

// Fills the text window interface with a canvas of the requested size on which no text is laid out
// or drawn. Setters drop their argument and getters answer zero, so nothing set here can be read
// back.
void TextWindowBase::SetText(uint32_t, uint32_t, const char*, TextHook, uint32_t) {}

TextWindow::TextWindow(int32_t width, int32_t height) : CanvasObject(width, height) {}
TextWindow::~TextWindow() = default;
void TextWindow::Clear(uint32_t) {}
void TextWindow::SetCursor(int32_t, int32_t) {}
int32_t TextWindow::NewLine() { return 0; }
Point TextWindow::GetCursor() { return {}; }
Point TextWindow::GetFontMetrics() { return {}; }
uint32_t TextWindow::GetTextColor() { return 0; }
uint32_t TextWindow::GetOutlineColor() { return 0; }
uint32_t TextWindow::GetShadowColor() { return 0; }
void TextWindow::SetTextColor(uint32_t) {}
void TextWindow::SetOutlineColor(uint32_t) {}
void TextWindow::SetShadowColor(uint32_t) {}
void TextWindow::SetFont(int32_t, int32_t, const char*) {}
uint32_t TextWindow::GetLayoutSpare() { return 0; }
// Zero whatever the constructor was given: a window built 640 wide still reports 0 here.
int32_t TextWindow::GetWidth() { return 0; }
int32_t TextWindow::GetHeight() { return 0; }
void TextWindow::Hide() {}
void TextWindow::Show() {}
void TextWindow::Begin(uint32_t, uint32_t, const TextCell*, TextHook, uint32_t) {}
void TextWindow::ForEachCell(const TextCell*) {}
void TextWindow::PutCell(const TextCell&) {}
uint32_t TextWindow::WaitClick(int32_t, int32_t) { return 0; }
// Echoes its argument without storing it: SetStyle(3) returns 3, and GetStyle still returns 0
// afterwards.
uint32_t TextWindow::SetStyle(uint32_t style) { return style; }
uint32_t TextWindow::GetStyle() { return 0; }
// No task is made, so a caller gets null and has no cursor to wait for.
ACT* TextWindow::StartWaitCursor(int32_t, int32_t) { return nullptr; }
