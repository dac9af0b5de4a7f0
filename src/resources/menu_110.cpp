// Menu 110 (システム, シナリオ, デバッグ) and accelerator table 128.
#include "resources/resources.h"

namespace res {
namespace {

using plat::kMfPopup;
using plat::kMfSeparator;

// Describes the menu bar as a flat list that encodes a tree, plus the shortcut keys, and hands
// both out by reference to constant data. The first value of a row is its depth, and a popup owns
// the deeper rows after it until the depth falls back: 描画速度 at depth 1 owns the six speed rows at
// depth 2 and ends at メッセージ, again depth 1. Moving a row can therefore change its parent.
constexpr plat::MenuTemplateItem kMenuItems[] = {
    {0, kMfPopup, 0, u8"システム"},
    {1, kMfPopup, 0, u8"描画速度"},
    {2, 0, kCommandDrawSpeedNormal, u8"通常"},
    {2, 0, kCommandDrawSpeed2x, u8"２倍速"},
    {2, 0, kCommandDrawSpeed4x, u8"４倍速"},
    {2, 0, kCommandDrawSpeed8x, u8"８倍速"},
    {2, 0, kCommandDrawSpeed16x, u8"１６倍速"},
    {2, 0, kCommandDrawSpeedAuto, u8"自動"},
    {1, kMfPopup, 0, u8"メッセージ"},
    {2, kMfPopup, 0, u8"表示"},
    {3, 0, kCommandMessageWaitSlow, u8"遅い"},
    {3, 0, kCommandMessageWaitNormal, u8"普通"},
    {3, 0, kCommandMessageWaitFast, u8"速い"},
    {3, 0, kCommandMessageWaitFastest, u8"最速"},
    {2, kMfPopup, 0, u8"スキップ"},
    {3, 0, kCommandMessageSkipOff, u8"しない"},
    {3, 0, kCommandMessageSkipSlow, u8"遅い"},
    {3, 0, kCommandMessageSkipNormal, u8"普通"},
    {3, 0, kCommandMessageSkipFast, u8"速い"},
    {3, 0, kCommandMessageSkipFastest, u8"最速"},
    {1, 0, kCommandSoundSettings, u8"サウンド設定"},
    {1, 0, kCommandSystemSettings, u8"システム設定"},
    {1, 0, kCommandPlayerName, u8"名前変更"},
    {1, kMfSeparator, 0, u8""},
    {1, 0, kCommandQuit, u8"終了(&X)"},
    {0, kMfPopup, 0, u8"シナリオ"},
    {1, 0, kCommandBackToTitle, u8"タイトルに戻る(&X)"},
    {1, kMfSeparator, 0, u8""},
    {1, 0, kCommandSave, u8"セーブする(&S)"},
    {1, 0, kCommandLoad, u8"ロードする(&L)"},
    {0, kMfPopup, 0, u8"デバッグ"},
    {1, 0, kCommandShowVariables, u8"変数表示"},
    {1, 0, kCommandShowFlags, u8"フラグ表示"},
};

constexpr plat::MenuTemplate kMenu{kMenuItems, sizeof kMenuItems / sizeof kMenuItems[0]};

// Letter keys are given as capitals because their virtual-key codes equal the capital's character
// code; 'z' would be 0x7A, the code between kVkF10 and kVkF12.
constexpr plat::Accelerator kAccelerators[] = {
    {plat::kFVirtKey, plat::kVkF10, kCommandF10},
    {plat::kFVirtKey | plat::kFAlt, plat::kVkReturn, kCommandToggleFullScreen},
    {plat::kFVirtKey | plat::kFControl, 'Z', kCommandRewind},
};

constexpr plat::AcceleratorTable kAcceleratorTable{kAccelerators, sizeof kAccelerators / sizeof kAccelerators[0]};

}  // namespace

const plat::MenuTemplate& MainMenu() { return kMenu; }
const plat::AcceleratorTable& MainAccelerators() { return kAcceleratorTable; }

}  // namespace res
