// The dialog templates, in dialog units.
#include <iterator>

#include "resources/resources.h"

namespace res {
namespace {

using plat::ControlKind;
using K = plat::ControlKind;
using namespace plat;  // the style bits

// Keeps seven dialogs as constant tables: each kDialogs row gives a dialog its id, caption, size,
// style bits and font, and points at a control array of its own. A control row gives kind, id,
// text and style, then x, y, width and height inside the dialog. The tables are hidden in an
// unnamed namespace, so other code reaches them through FindDialogTemplate, whose result points
// into kDialogs and stays valid for the whole run.
constexpr uint32_t kBoxStyle = kDsPopup | kDsCaption | kDsModalFrame;
// The text here is UTF-8, while the Dialog and Control records hold Shift-JIS, so it has to be
// converted when a dialog is built.
constexpr const char8_t* kFont = u8"ＭＳ Ｐゴシック";

// 102: the display driver. Its layout is this program's own: one line of text over the list.
constexpr ControlTemplate kDriver[] = {
    {K::kStatic, -1, u8"このゲームで使用する DirectDraw のドライバを選択して下さい。", 0, 7, 7, 226, 10},
    {K::kComboBox, kDriverCombo, nullptr, kCtlVScroll, 7, 22, 226, 80},
    {K::kPushButton, kIdOkButton, u8"OK", kCtlDefault, 64, 44, 50, 14},
    {K::kPushButton, kIdCancelButton, u8"ｷｬﾝｾﾙ", 0, 126, 44, 50, 14},
};

// The three labels at y 7 head the columns of the slot list below, so their x values 7, 52 and 122
// must move with its columns. The right column keeps a margin of 7 units: the comment edit ends at
// 249 + 107 = 356 of 363.
constexpr ControlTemplate kSaveLoad[] = {
    {K::kEdit, kSaveLoadCommentEdit, nullptr, kCtlAutoHScroll, 249, 118, 107, 12},
    {K::kPushButton, kSaveLoadCorrectButton, u8"修正", 0, 325, 136, 30, 14},
    {K::kPushButton, kIdOkButton, u8"&OK", kCtlDefault, 244, 220, 50, 14},
    {K::kPushButton, kIdCancelButton, u8"ｷｬﾝｾﾙ", 0, 306, 220, 50, 14},
    {K::kStatic, -1, u8"コメント入力", 0, 249, 108, 36, 8},
    {K::kPushButton, kSaveLoadDeleteButton, u8"削除(&D)", 0, 274, 79, 50, 14},
    {K::kFrame, kSaveLoadThumbnail, nullptr, 0, 273, 28, 52, 46},
    {K::kListBox, kSaveLoadSlotList, nullptr, kCtlVScroll | kCtlNotify, 7, 18, 231, 192},
    {K::kStatic, -1, u8"スロット", 0, 7, 7, 23, 8},
    {K::kStatic, -1, u8"更新日時", 0, 52, 7, 28, 8},
    {K::kStatic, -1, u8"コメント", 0, 122, 7, 22, 8},
};

// kNumberEdit has the same number, 1026, as kFlagSpin, so a control id means something only
// together with its dialog.
constexpr ControlTemplate kNumber[] = {
    {K::kEdit, kNumberEdit, nullptr, kCtlNumber, 7, 13, 61, 14},
    {K::kPushButton, kIdOkButton, u8"OK", kCtlDefault, 69, 7, 50, 14},
    {K::kPushButton, kIdCancelButton, u8"ｷｬﾝｾﾙ", 0, 69, 21, 50, 14},
};

// The spin row's extra last value ties it to kFlagNumberEdit, and it starts at 48 + 47 = 95, right
// where that edit ends. Change the edit's id, x or width and the spin row must follow.
constexpr ControlTemplate kFlag[] = {
    {K::kPushButton, kIdOkButton, u8"閉じる", kCtlDefault, 41, 60, 50, 14},
    {K::kStatic, -1, u8"フラグ番号", 0, 15, 18, 32, 8},
    {K::kEdit, kFlagNumberEdit, nullptr, kCtlNumber, 48, 15, 47, 14},
    {K::kUpDown, kFlagSpin, u8"Spin1", kCtlSetBuddyInt, 95, 16, 9, 12, kFlagNumberEdit},
    {K::kRadioButton, kFlagOnButton, u8"ON", kCtlGroup, 49, 33, 61, 12},
    {K::kRadioButton, kFlagOffButton, u8"OFF", 0, 49, 44, 61, 12},
};

// kCtlGroup on the first radio button of a pair starts a new group, so row order matters: without
// it the display pair would join the screen mode pair. The font list's height of 69 counts its
// dropped part, which is why it reaches 39 + 69 = 108, past the check boxes at 85 and 99.
constexpr ControlTemplate kSystem[] = {
    {K::kPushButton, kIdOkButton, u8"OK", kCtlDefault, 229, 125, 50, 31},
    {K::kGroupBox, -1, u8"スクリーンモード", 0, 9, 10, 58, 48},
    {K::kRadioButton, kSystemWindowRadio, u8"ウィンドウ", kCtlAuto | kCtlGroup, 13, 22, 51, 11},
    {K::kRadioButton, kSystemFullScreenRadio, u8"全画面", kCtlAuto, 13, 34, 51, 11},
    {K::kGroupBox, -1, u8"グラフィック表示", 0, 9, 71, 58, 48},
    {K::kRadioButton, kSystemNormalDisplayRadio, u8"通常", kCtlAuto | kCtlGroup, 14, 84, 47, 15},
    {K::kRadioButton, kSystemFastDisplayRadio, u8"高速", kCtlAuto, 14, 96, 44, 15},
    {K::kGroupBox, -1, u8"テキスト背景", 0, 72, 10, 130, 109},
    {K::kTrackbar, kSystemRedTrackbar, nullptr, kCtlVertical, 78, 20, 19, 78},
    {K::kTrackbar, kSystemGreenTrackbar, nullptr, kCtlVertical, 99, 20, 19, 78},
    {K::kTrackbar, kSystemBlueTrackbar, nullptr, kCtlVertical, 120, 20, 19, 78},
    {K::kTrackbar, kSystemAlphaTrackbar, nullptr, kCtlVertical, 139, 20, 19, 78},
    {K::kStatic, -1, u8"R", kCtlCenter, 78, 99, 19, 8},
    {K::kStatic, -1, u8"G", kCtlCenter, 99, 99, 19, 8},
    {K::kStatic, -1, u8"B", kCtlCenter, 120, 99, 19, 8},
    {K::kStatic, -1, u8"透過", kCtlCenter, 139, 99, 19, 8},
    {K::kFrame, kSystemColorPreview, nullptr, 0, 167, 29, 27, 63},
    {K::kPushButton, kSystemDefaultColorButton, u8"Default", 0, 167, 97, 26, 13},
    {K::kGroupBox, -1, u8"テキスト表示", 0, 206, 10, 96, 109},
    {K::kStatic, -1, u8"フォント指定", 0, 210, 27, 36, 8},
    {K::kComboBox, kSystemFontCombo, nullptr, kCtlVScroll, 210, 39, 83, 69},
    {K::kCheckBox, kSystemStopSkipUnreadCheck, u8"未読でスキップ等を止める", kCtlAuto, 210, 85, 87, 11},
    {K::kCheckBox, kSystemEndSkipOnChoiceCheck, u8"選択時にスキップ等を解除", kCtlAuto, 210, 99, 87, 12},
};

// The voice and sound effect sliders have test buttons in the place where the other two have plain
// labels. The "-" and "+" mark the ends of all four sliders, which share x 171 and width 75.
constexpr ControlTemplate kSound[] = {
    {K::kPushButton, kIdOkButton, u8"OK", kCtlDefault, 200, 116, 50, 22},
    {K::kGroupBox, -1, u8"ボイス", 0, 7, 2, 54, 53},
    {K::kRadioButton, kSoundVoiceOnRadio, u8"あり", kCtlAuto | kCtlGroup, 11, 21, 27, 10},
    {K::kRadioButton, kSoundVoiceOffRadio, u8"なし", kCtlAuto, 11, 37, 27, 10},
    {K::kGroupBox, -1, u8"ＢＧＭ", 0, 7, 62, 54, 53},
    {K::kRadioButton, kSoundBgmOnRadio, u8"あり", kCtlAuto | kCtlGroup, 11, 81, 27, 10},
    {K::kRadioButton, kSoundBgmOffRadio, u8"なし", kCtlAuto, 11, 97, 27, 10},
    {K::kGroupBox, -1, u8"効果音", 0, 71, 2, 54, 53},
    {K::kRadioButton, kSoundSeOnRadio, u8"あり", kCtlAuto | kCtlGroup, 75, 22, 27, 10},
    {K::kRadioButton, kSoundSeOffRadio, u8"なし", kCtlAuto, 75, 38, 27, 10},
    {K::kGroupBox, -1, u8"ボリューム", 0, 133, 2, 117, 107},
    {K::kStatic, -1, u8"全体音量", 0, 143, 31, 28, 8},
    {K::kStatic, -1, u8"BGM", 0, 143, 49, 28, 8},
    {K::kTrackbar, kSoundMainVolumeTrackbar, nullptr, kCtlNoTicks, 171, 26, 75, 16},
    {K::kTrackbar, kSoundBgmVolumeTrackbar, nullptr, kCtlNoTicks, 171, 45, 75, 16},
    {K::kTrackbar, kSoundVoiceVolumeTrackbar, nullptr, kCtlNoTicks, 171, 66, 75, 16},
    {K::kTrackbar, kSoundSeVolumeTrackbar, nullptr, kCtlNoTicks, 171, 85, 75, 16},
    {K::kPushButton, kSoundVoiceTestButton, u8"ボイス", 0, 138, 67, 33, 14},
    {K::kPushButton, kSoundSeTestButton, u8"効果音", 0, 138, 87, 33, 14},
    {K::kStatic, -1, u8"-", kCtlCenter, 174, 15, 8, 8},
    {K::kStatic, -1, u8"+", kCtlCenter, 236, 15, 8, 8},
};

// Neither edit row carries a length limit, so any limit on the names has to be set by the code
// that runs the dialog.
constexpr ControlTemplate kName[] = {
    {K::kPushButton, kIdOkButton, u8"OK", kCtlDefault, 32, 72, 50, 14},
    {K::kPushButton, kIdCancelButton, u8"ｷｬﾝｾﾙ", 0, 103, 72, 50, 14},
    {K::kStatic, -1, u8"主人公の名前を入力してください", 0, 45, 19, 95, 8},
    {K::kStatic, -1, u8"姓", 0, 30, 34, 8, 8},
    {K::kStatic, -1, u8"名", 0, 98, 34, 8, 8},
    {K::kEdit, kNameFamilyEdit, nullptr, 0, 28, 46, 60, 14},
    {K::kEdit, kNameGivenEdit, nullptr, 0, 97, 46, 60, 14},
};

// A new dialog needs an id in DialogId, a control array and a row here; std::size keeps the
// control count in step. The flag, system and sound dialogs have no cancel button but do have
// kDsSysMenu.
constexpr DialogTemplate kDialogs[] = {
    {kDriverDialog, u8"ドライバの選択", 0, 0, 240, 66, kBoxStyle | kDsCenter, kFont, 9, kDriver, std::size(kDriver)},
    {kSaveLoadDialog, u8"セーブ", 0, 0, 363, 241, kBoxStyle, kFont, 9, kSaveLoad, std::size(kSaveLoad)},
    {kNumberDialog, u8"数値入力", 0, 0, 127, 43, kBoxStyle, kFont, 9, kNumber, std::size(kNumber)},
    {kFlagDialog, u8"ﾀﾞｲｱﾛｸﾞ", 0, 0, 135, 81, kBoxStyle | kDsSysMenu, kFont, 9, kFlag, std::size(kFlag)},
    {kSystemDialog, u8"システム設定", 0, 0, 310, 171, kBoxStyle | kDsSysMenu | kDsCenter, kFont, 9, kSystem,
     std::size(kSystem)},
    {kSoundDialog, u8"サウンド設定", 0, 0, 257, 145, kBoxStyle | kDsSysMenu, kFont, 9, kSound, std::size(kSound)},
    {kNameDialog, u8"主人公名変更", 0, 0, 187, 93, kBoxStyle | kDsSysMenu, kFont, 9, kName, std::size(kName)},
};

}  // namespace

const DialogTemplate* FindDialogTemplate(int32_t id) {
  // The loop variable must stay a reference: with a copy, the returned address would point at a
  // local that is gone after the return.
  for (const DialogTemplate& d : kDialogs)
    if (d.id == id) return &d;
  // Ids have gaps, for example 114 between the system and sound dialogs, and end up here.
  return nullptr;
}

}  // namespace res
