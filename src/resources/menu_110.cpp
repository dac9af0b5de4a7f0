// Menu 110 (システム, シナリオ, デバッグ) and accelerator table 128.
#include "resources/resources.h"

namespace res {
namespace {

using plat::kMfPopup;
using plat::kMfSeparator;

constexpr plat::MenuTemplateItem kMenuItems[] = {
    {0, kMfPopup, 0, u8"システム"},  {1, kMfPopup, 0, u8"描画速度"},    {2, 0, 40004, u8"通常"},
    {2, 0, 40005, u8"２倍速"},       {2, 0, 40006, u8"４倍速"},         {2, 0, 40007, u8"８倍速"},
    {2, 0, 40008, u8"１６倍速"},     {2, 0, 40009, u8"自動"},           {1, kMfPopup, 0, u8"メッセージ"},
    {2, kMfPopup, 0, u8"表示"},      {3, 0, 40017, u8"遅い"},           {3, 0, 40018, u8"普通"},
    {3, 0, 40019, u8"速い"},         {3, 0, 40020, u8"最速"},           {2, kMfPopup, 0, u8"スキップ"},
    {3, 0, 40021, u8"しない"},       {3, 0, 40022, u8"遅い"},           {3, 0, 40023, u8"普通"},
    {3, 0, 40024, u8"速い"},         {3, 0, 40025, u8"最速"},           {1, 0, 40027, u8"サウンド設定"},
    {1, 0, 40028, u8"システム設定"}, {1, 0, 40029, u8"名前変更"},       {1, kMfSeparator, 0, u8""},
    {1, 0, 40000, u8"終了(&X)"},     {0, kMfPopup, 0, u8"シナリオ"},    {1, 0, 40003, u8"タイトルに戻る(&X)"},
    {1, kMfSeparator, 0, u8""},      {1, 0, 40010, u8"セーブする(&S)"}, {1, 0, 40011, u8"ロードする(&L)"},
    {0, kMfPopup, 0, u8"デバッグ"},  {1, 0, 40013, u8"変数表示"},       {1, 0, 40014, u8"フラグ表示"},
};

constexpr plat::MenuTemplate kMenu{kMenuItems, sizeof kMenuItems / sizeof kMenuItems[0]};

constexpr plat::Accelerator kAccelerators[] = {
    {plat::kFVirtKey, plat::kVkF10, 40002},
    {plat::kFVirtKey | plat::kFAlt, plat::kVkReturn, 40001},
    {plat::kFVirtKey | plat::kFControl, 'Z', 40012},
};

constexpr plat::AcceleratorTable kAcceleratorTable{kAccelerators, sizeof kAccelerators / sizeof kAccelerators[0]};

}  // namespace

const plat::MenuTemplate& MainMenu() { return kMenu; }
const plat::AcceleratorTable& MainAccelerators() { return kAcceleratorTable; }

}  // namespace res
