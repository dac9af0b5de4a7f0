// The program's resource ids by name: the menu, the accelerator table and the icon, the menu and
// accelerator commands, the dialogs and the ids of their controls.
#pragma once

#include <cstdint>

namespace res {

constexpr int32_t kMainMenu = 110;
constexpr int32_t kMainAccelerators = 128;
constexpr int32_t kMainIcon = 103;

// Commands of the menu and the accelerators: the low word of a command message's wParam.
constexpr uint32_t kCommandQuit = 40000;              // システム / 終了(&X)
constexpr uint32_t kCommandToggleFullScreen = 40001;  // Alt+Enter
constexpr uint32_t kCommandF10 = 40002;               // F10, left to default handling
constexpr uint32_t kCommandBackToTitle = 40003;       // シナリオ / タイトルに戻る(&X)
constexpr uint32_t kCommandDrawSpeedNormal = 40004;   // システム / 描画速度: 通常 ... 自動
constexpr uint32_t kCommandDrawSpeed2x = 40005;
constexpr uint32_t kCommandDrawSpeed4x = 40006;
constexpr uint32_t kCommandDrawSpeed8x = 40007;
constexpr uint32_t kCommandDrawSpeed16x = 40008;
constexpr uint32_t kCommandDrawSpeedAuto = 40009;
constexpr uint32_t kCommandSave = 40010;             // シナリオ / セーブする(&S)
constexpr uint32_t kCommandLoad = 40011;             // シナリオ / ロードする(&L)
constexpr uint32_t kCommandRewind = 40012;           // Ctrl+Z
constexpr uint32_t kCommandShowVariables = 40013;    // デバッグ / 変数表示
constexpr uint32_t kCommandShowFlags = 40014;        // デバッグ / フラグ表示
constexpr uint32_t kCommandMessageWaitSlow = 40017;  // システム / メッセージ / 表示: 遅い ... 最速
constexpr uint32_t kCommandMessageWaitNormal = 40018;
constexpr uint32_t kCommandMessageWaitFast = 40019;
constexpr uint32_t kCommandMessageWaitFastest = 40020;
constexpr uint32_t kCommandMessageSkipOff = 40021;  // システム / メッセージ / スキップ: しない ... 最速
constexpr uint32_t kCommandMessageSkipSlow = 40022;
constexpr uint32_t kCommandMessageSkipNormal = 40023;
constexpr uint32_t kCommandMessageSkipFast = 40024;
constexpr uint32_t kCommandMessageSkipFastest = 40025;
constexpr uint32_t kCommandSoundSettings = 40027;   // システム / サウンド設定
constexpr uint32_t kCommandSystemSettings = 40028;  // システム / システム設定
constexpr uint32_t kCommandPlayerName = 40029;      // システム / 名前変更

enum DialogId : int32_t {
  kDriverDialog = 102,
  kSaveLoadDialog = 110,
  kNumberDialog = 111,
  kFlagDialog = 112,
  kSystemDialog = 113,
  kSoundDialog = 115,
  kNameDialog = 116,
};

// Controls, by dialog (OK and cancel are plat::kIdOkButton and plat::kIdCancelButton).
constexpr int32_t kDriverCombo = 1000;

constexpr int32_t kSaveLoadSlotList = 1021;
constexpr int32_t kSaveLoadCommentEdit = 1023;
constexpr int32_t kSaveLoadCorrectButton = 1024;
constexpr int32_t kSaveLoadDeleteButton = 1025;
constexpr int32_t kSaveLoadThumbnail = 1058;

constexpr int32_t kNumberEdit = 1026;

constexpr int32_t kFlagSpin = 1026;
constexpr int32_t kFlagNumberEdit = 1027;
constexpr int32_t kFlagOnButton = 1028;
constexpr int32_t kFlagOffButton = 1029;

constexpr int32_t kSystemWindowRadio = 1028;
constexpr int32_t kSystemFullScreenRadio = 1029;
constexpr int32_t kSystemNormalDisplayRadio = 1030;
constexpr int32_t kSystemFastDisplayRadio = 1031;
constexpr int32_t kSystemRedTrackbar = 1032;
constexpr int32_t kSystemGreenTrackbar = 1033;
constexpr int32_t kSystemBlueTrackbar = 1034;
constexpr int32_t kSystemAlphaTrackbar = 1035;
constexpr int32_t kSystemDefaultColorButton = 1036;
constexpr int32_t kSystemFontCombo = 1037;
constexpr int32_t kSystemStopSkipUnreadCheck = 1043;
constexpr int32_t kSystemEndSkipOnChoiceCheck = 1044;
constexpr int32_t kSystemColorPreview = 1045;

constexpr int32_t kSoundVoiceOnRadio = 1046;
constexpr int32_t kSoundVoiceOffRadio = 1047;
constexpr int32_t kSoundBgmOnRadio = 1048;
constexpr int32_t kSoundBgmOffRadio = 1049;
constexpr int32_t kSoundSeOnRadio = 1050;
constexpr int32_t kSoundSeOffRadio = 1051;
constexpr int32_t kSoundMainVolumeTrackbar = 1052;
constexpr int32_t kSoundBgmVolumeTrackbar = 1053;
constexpr int32_t kSoundVoiceVolumeTrackbar = 1054;
constexpr int32_t kSoundSeVolumeTrackbar = 1055;
constexpr int32_t kSoundVoiceTestButton = 1056;
constexpr int32_t kSoundSeTestButton = 1057;

constexpr int32_t kNameFamilyEdit = 1061;
constexpr int32_t kNameGivenEdit = 1062;

}  // namespace res
