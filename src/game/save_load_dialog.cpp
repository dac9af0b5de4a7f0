// The save and load dialog (template 110): one row per slot in a fixed-pitch font, the last
// saved slot marked, the selected slot's thumbnail, and the comment, overwrite and delete
// actions. In save mode the dialog writes the file itself; in load mode it only chooses.
#include "game/save_load_dialog.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/save_files.h"
#include "game/save_format.h"
#include "pixel/dib_surface.h"
#include "platform/dialog.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "resources/resources.h"
#include "shell/app_state.h"

namespace {

constexpr int32_t kSlotList = res::kSaveLoadSlotList;
constexpr int32_t kCommentEdit = res::kSaveLoadCommentEdit;
constexpr int32_t kCorrectButton = res::kSaveLoadCorrectButton;
constexpr int32_t kDeleteButton = res::kSaveLoadDeleteButton;
constexpr int32_t kThumbnailFrame = res::kSaveLoadThumbnail;

// Shift-JIS spends up to two bytes on a character, so a comment of two-byte characters holds at
// most 15. The limit stays below the 35 bytes a header can keep and equals the padded comment
// column in RowText.
constexpr int32_t kCommentEditLimit = 30;  // Shift-JIS bytes
constexpr uint32_t kEmptyThumbnail = 0xFF808080;
constexpr uint32_t kThumbnailBorder = 0xFF000000;
constexpr uint8_t kFixedPitch = 1;
constexpr int32_t kNormalWeight = 400;

// rows bounds both the filling of the list and the check of the marked row, so a mark can't point
// past the last row.
struct SaveListParams {
  int32_t mode = 0;  // 0 save, 1 load
  int32_t rows = kSaveSlotCount;
  int32_t last_saved_slot = -1;  // 0-based, -1 none
  plat::FontHandle* list_font = nullptr;
};

// Lives on the stack of SaveLoadDialog. The dialog procedure gets its address with the init
// message and keeps it as the dialog's user data, so it must stay in place until RunDialog
// returns.
struct DialogState {
  SaveListParams params;
  std::vector<uint32_t> thumbnail;  // what the frame shows, frame-sized; empty: grey
};

bool LoadMode(const DialogState& s) { return s.params.mode != 0; }

// The last saved slot, when it names a row.
int32_t MarkedRow(const SaveListParams& p) {
  return p.last_saved_slot >= 0 && p.last_saved_slot < p.rows ? p.last_saved_slot : -1;
}

// row is 0-based and the file number is row + 1: row 6, if last saved, starts ">07 ". Even with
// every time field at 65535 and a 35-byte comment the text takes 76 bytes, which fits the buffer
// with its NUL.
std::string RowText(int32_t row, char mark) {
  char text[96];
  SaveHeader header;
  if (ReadSaveHeader(row + 1, &header)) {
    const SaveTime& t = header.saved;
    std::snprintf(text, sizeof text, "%c%02d %04d/%02d/%02d %02d:%02d:%02d %-30s ", mark, row + 1, t.year, t.month,
                  t.day, t.hour, t.minute, t.second, header.comment);
  } else {
    // A file whose header can't be read gets the same row as a missing one.
    std::snprintf(text, sizeof text, "%c%02d ----/--/-- --:--:-- --------------------", mark, row + 1);
  }
  return text;
}

// Appends without clearing, so a list already filled goes through Refill. Rows go in slot order,
// which lets the other functions use a list index as the slot.
void FillSaveList(plat::Dialog* d, int32_t list, const SaveListParams& p) {
  int32_t marked = MarkedRow(p);
  for (int32_t row = 0; row < p.rows; ++row) plat::AddListString(d, list, RowText(row, row == marked ? '>' : ' '));
}

// Reads every header again, so the rows show what is on disk now.
void Refill(plat::Dialog* d, const DialogState& s) {
  plat::ClearList(d, kSlotList);
  FillSaveList(d, kSlotList, s.params);
}

// The comment typed, as much of it as the edit takes.
std::string TypedComment(plat::Dialog* d) {
  std::string text = plat::ControlText(d, kCommentEdit);
  text.resize(plat::SjisPrefixLength(text, kCommentEditLimit));
  return text;
}

// The stored thumbnail stretched onto a frame of width x height with a GDI stretch copy; false
// (and nothing made) unless the area holds the 90 x 68 uncompressed 32-bit picture the game
// writes.
bool StretchThumbnail(std::span<const uint8_t> area, int32_t width, int32_t height, std::vector<uint32_t>& out) {
  // Copied out of the byte area instead of cast in place, since a byte buffer promises no
  // alignment for the struct.
  BitmapInfoHeader header;
  std::memcpy(&header, area.data(), sizeof header);
  // An area left all zero fails here on header.size. Sizes are compared with the constants before
  // anything is created, so numbers from the file never set the size of a picture.
  if (header.size != sizeof header || header.width != kThumbnailWidth || header.height != kThumbnailHeight ||
      header.bit_count != 32 || header.compression != plat::kBiRgb)
    return false;
  DibSurface picture(32);
  // The length passed covers the pixels alone: 90 x 68 x 4 = 24480 bytes, the rest of the area
  // being unused.
  if (!picture.CreateFromDib(&header, sizeof header, area.data() + sizeof header, kThumbnailBytes - sizeof header))
    return false;

  plat::BitmapInfoHeader target;
  target.size = sizeof target;
  target.width = width;
  // A negative height makes the rows run top to bottom, the order PaintThumbnail copies them in;
  // the stored picture has its bottom row first.
  target.height = -height;
  target.planes = 1;
  target.bit_count = 32;
  void* bits = nullptr;
  plat::Bitmap* bitmap = plat::CreateDibSection(&target, &bits);
  if (!bitmap) return false;
  plat::Dc* dc = plat::CreateMemoryDc();
  plat::SelectBitmap(dc, bitmap);
  plat::Dc* source = picture.GetMemDC();
  bool ok = source && plat::StretchBlt(dc, 0, 0, width, height, source, 0, 0, kThumbnailWidth, kThumbnailHeight);
  if (source) picture.ReleaseMemDC();
  if (ok) {
    const auto* pixels = static_cast<const uint32_t*>(bits);
    // The pixels belong to the bitmap and go away with it, so they are copied out before the
    // cleanup below.
    out.assign(pixels, pixels + size_t(width) * size_t(height));
    for (uint32_t& pixel : out) pixel |= 0xFF000000u;  // the window shows no alpha
  }
  // GDI doesn't delete a bitmap that is still selected into a device context, so it is deselected
  // first.
  plat::SelectBitmap(dc, nullptr);
  plat::DeleteDc(dc);
  plat::DeleteBitmap(bitmap);
  return ok;
}

// The frame shows the thumbnail, or the grey field, framed in black.
void PaintThumbnail(plat::Dialog* d, const DialogState& s) {
  plat::FramePixels f = plat::ControlFrame(d, kThumbnailFrame);
  if (!f.pixels) return;
  size_t count = size_t(f.width) * size_t(f.height);
  // The picture is indexed only when it has exactly one pixel per frame pixel; an empty one, or
  // one made for another size, gives the grey field.
  bool shown = s.thumbnail.size() == count;
  for (size_t i = 0; i < count; ++i) f.pixels[i] = shown ? s.thumbnail[i] : kEmptyThumbnail;
  // The border replaces the outermost pixels of the picture rather than surrounding it.
  for (int32_t x = 0; x < f.width; ++x)
    f.pixels[x] = f.pixels[size_t(f.height - 1) * size_t(f.width) + x] = kThumbnailBorder;
  for (int32_t y = 0; y < f.height; ++y)
    f.pixels[size_t(y) * size_t(f.width)] = f.pixels[size_t(y) * size_t(f.width) + size_t(f.width - 1)] =
        kThumbnailBorder;
}

// number is the 1-based file number. The old picture is dropped first, so a missing file, a failed
// read or a rejected header all end in the grey field; that is why the result of StretchThumbnail
// needs no check.
void ShowThumbnail(plat::Dialog* d, DialogState& s, int32_t number, bool exists) {
  s.thumbnail.clear();
  plat::FramePixels f = plat::ControlFrame(d, kThumbnailFrame);
  if (exists && f.pixels) {
    auto area = std::make_unique<uint8_t[]>(kThumbnailAreaSize);  // zero: a short file shows grey
    std::span<uint8_t, kThumbnailAreaSize> view(area.get(), kThumbnailAreaSize);
    if (ReadSaveThumbnail(number, view)) StretchThumbnail(view, f.width, f.height, s.thumbnail);
  }
  PaintThumbnail(d, s);
  plat::InvalidateDialog(d);
}

// Brings the buttons, the comment edit and the thumbnail in line with the selected row. Text typed
// but not saved is replaced by the stored comment, or by nothing for an empty slot.
void SelectionChanged(plat::Dialog* d, DialogState& s) {
  int32_t row = plat::ListSelection(d, kSlotList);
  if (row < 0) return;
  int32_t number = row + 1;
  bool exists = SaveExists(number) != 0;
  // Loading, correcting and deleting need a file. In save mode the buttons are left alone, because
  // an empty slot is a valid target.
  if (LoadMode(s)) {
    for (int32_t id : {int32_t(plat::kIdOkButton), kCorrectButton, kDeleteButton}) plat::EnableControl(d, id, exists);
  }
  SaveHeader header;
  plat::SetControlText(d, kCommentEdit, exists && ReadSaveHeader(number, &header) ? header.comment : "");
  ShowThumbnail(d, s, number, exists);
}

bool Ask(const std::string& question, const char* caption) {
  return plat::ShowMessageBox(g_main_window, question, caption, plat::kMbYesNo | plat::kMbIconQuestion) == plat::kIdYes;
}

// Ends the dialog only after a successful write; a refused overwrite or a failed save leaves it
// open with the typed comment intact.
void Save(plat::Dialog* d) {
  int32_t row = plat::ListSelection(d, kSlotList);
  if (row < 0) return;
  int32_t number = row + 1;
  if (SaveExists(number) &&
      !Ask(std::to_string(number) + SJIS(u8"番のデータに上書きしてもよろしいですか？"), SJIS(u8"上書き")))
    return;
  if (!SaveToSlot(number, TypedComment(d).c_str())) {
    // Nothing was written and the old file is as it was: say so and let the player go on.
    plat::ShowMessageBox(g_main_window, std::to_string(number) + SJIS(u8"番のデータをセーブできませんでした。"),
                         SJIS(u8"エラー"), plat::kMbOk | plat::kMbIconError);
    return;
  }
  // Set after the write has succeeded, so a failed save doesn't move the mark. The value is
  // 0-based: file 7 is stored as 6.
  g_global_save.last_saved_slot = row;
  plat::EndDialog(d, row);
}

void CorrectComment(plat::Dialog* d, DialogState& s) {
  int32_t row = plat::ListSelection(d, kSlotList);
  if (row < 0) return;
  SetSaveComment(row + 1, TypedComment(d).c_str());
  // Refilling empties the list, so the remembered row is selected again and SelectionChanged
  // reloads the comment from the file.
  Refill(d, s);
  plat::SetListSelection(d, kSlotList, row);
  SelectionChanged(d, s);
}

// Reads nothing from the save; the row becomes the result of SaveLoadDialog. The file is checked
// here because a double click arrives without passing the OK button and its disabled state.
void Load(plat::Dialog* d) {
  int32_t row = plat::ListSelection(d, kSlotList);
  if (row >= 0 && SaveExists(row + 1)) plat::EndDialog(d, row);
}

void Delete(plat::Dialog* d, DialogState& s) {
  int32_t row = plat::ListSelection(d, kSlotList);
  // In save mode the delete button stays enabled on empty slots, so this check is what stops the
  // question from appearing for them.
  if (row < 0 || !SaveExists(row + 1)) return;
  if (!Ask(std::to_string(row + 1) + SJIS(u8"番のデータを削除してもよろしいですか？"), SJIS(u8"削除"))) return;
  DeleteSave(row + 1);
  Refill(d, s);
  SelectionChanged(d, s);
}

void InitDialog(plat::Dialog* d, DialogState& s) {
  plat::SetDialogCaption(d, LoadMode(s) ? SJIS(u8"ロード") : SJIS(u8"セーブ"));
  plat::SetControlFont(d, kSlotList, s.params.list_font);
  plat::CenterDialog(d);
  FillSaveList(d, kSlotList, s.params);
  plat::SetEditLimit(d, kCommentEdit, kCommentEditLimit);
  // When saving, the comment is written together with the file, so there is no separate
  // correction.
  if (!LoadMode(s)) {
    plat::RemoveControl(d, kCorrectButton);
    plat::SetControlText(d, plat::kIdOkButton, SJIS(u8"セーブ"));
  }
  // With no last saved slot, SelectionChanged returns early and paints nothing; this call draws
  // the grey field for that case.
  PaintThumbnail(d, s);
  plat::SetListSelection(d, kSlotList, MarkedRow(s.params));
  SelectionChanged(d, s);
  plat::SetFocusedControl(d, kSlotList);
}

// Returns 1 for a message it handled and 0 otherwise. Messages that arrive before the init message
// find no state and are passed over.
intptr_t SaveLoadDialogProc(plat::Dialog* d, uint32_t message, plat::WParam wparam, plat::LParam lparam) {
  if (message == plat::kWmInitDialog) {
    plat::SetDialogUserData(d, reinterpret_cast<void*>(lparam));
    InitDialog(d, *reinterpret_cast<DialogState*>(lparam));
    return 1;
  }
  auto* s = static_cast<DialogState*>(plat::DialogUserData(d));
  if (!s) return 0;
  if (message == plat::kWmPaint) {
    PaintThumbnail(d, *s);
    return 1;
  }
  if (message != plat::kWmCommand) return 0;
  int32_t id = int32_t(plat::LowWord(wparam));
  uint32_t code = plat::HighWord(wparam);
  switch (id) {
    case plat::kIdOkButton:
      if (!LoadMode(*s)) {
        Save(d);
      } else if (plat::FocusedControl(d) == kCommentEdit) {
        // Enter while typing a comment corrects it instead of loading.
        CorrectComment(d, *s);
        // With the focus back on the list, the next Enter loads the slot.
        plat::SetFocusedControl(d, kSlotList);
      } else {
        Load(d);
      }
      return 1;
    case plat::kIdCancelButton: plat::EndDialog(d, -1); return 1;
    case kCorrectButton: CorrectComment(d, *s); return 1;
    case kDeleteButton: Delete(d, *s); return 1;
    case kSlotList:
      if (code == plat::kLbnSelChange) SelectionChanged(d, *s);
      // In save mode a double click does nothing more than select, so writing a file takes the OK
      // button.
      if (code == plat::kLbnDblClk && LoadMode(*s)) Load(d);
      return 1;
    default: return 0;
  }
}

}  // namespace

// Blocks until the dialog ends. A missing template gives -1, the same answer as cancelling.
int32_t SaveLoadDialog(int32_t mode) {
  const plat::DialogTemplate* tmpl = res::FindDialogTemplate(res::kSaveLoadDialog);
  if (!tmpl) return -1;
  plat::LogFont font;
  font.height = 16;
  font.weight = kNormalWeight;
  font.char_set = plat::kDefaultCharset;
  // Equal character widths keep the number, time and comment columns of RowText aligned.
  font.pitch_and_family = kFixedPitch;
  plat::CopySjisTruncated(font.face_name, sizeof font.face_name, SJIS(u8"ＭＳ ゴシック"));
  DialogState state;
  state.params.mode = mode;
  state.params.last_saved_slot = g_global_save.last_saved_slot;
  state.params.list_font = plat::CreateFontIndirect(font);
  intptr_t result = plat::RunDialog(*tmpl, g_main_window, SaveLoadDialogProc, reinterpret_cast<plat::LParam>(&state));
  // The list draws with this font while the dialog runs, so it is deleted only after RunDialog has
  // returned.
  if (state.params.list_font) plat::DeleteFont(state.params.list_font);
  return int32_t(result);
}
