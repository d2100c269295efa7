#pragma once
// Keys by physical key: the Windows virtual-key code of a key event, so that
// the program's keys work the same with every keyboard layout.

#include <Qt>

#include <cstdint>

class QKeyEvent;

namespace platform {

// The virtual-key codes the program names.
namespace vk {
constexpr uint16_t kBack = 0x08;
constexpr uint16_t kTab = 0x09;
constexpr uint16_t kClear = 0x0C;
constexpr uint16_t kReturn = 0x0D;
constexpr uint16_t kShift = 0x10;
constexpr uint16_t kControl = 0x11;
constexpr uint16_t kMenu = 0x12;  // Alt
constexpr uint16_t kPause = 0x13;
constexpr uint16_t kCapital = 0x14;
constexpr uint16_t kEscape = 0x1B;
constexpr uint16_t kSpace = 0x20;
constexpr uint16_t kPrior = 0x21;  // Page Up
constexpr uint16_t kNext = 0x22;   // Page Down
constexpr uint16_t kEnd = 0x23;
constexpr uint16_t kHome = 0x24;
constexpr uint16_t kLeft = 0x25;
constexpr uint16_t kUp = 0x26;
constexpr uint16_t kRight = 0x27;
constexpr uint16_t kDown = 0x28;
constexpr uint16_t kInsert = 0x2D;
constexpr uint16_t kDelete = 0x2E;
constexpr uint16_t k0 = 0x30;  // '0'..'9' are 0x30..0x39, 'A'..'Z' 0x41..0x5A
constexpr uint16_t kA = 0x41;
constexpr uint16_t kNumpad0 = 0x60;  // keypad 0..9 are 0x60..0x69
constexpr uint16_t kMultiply = 0x6A;
constexpr uint16_t kAdd = 0x6B;
constexpr uint16_t kSubtract = 0x6D;
constexpr uint16_t kDecimal = 0x6E;
constexpr uint16_t kDivide = 0x6F;
constexpr uint16_t kF1 = 0x70;  // F1..F24 are 0x70..0x87
}  // namespace vk

// The virtual-key code of a key given by its Qt key, its modifiers and its
// native scan code (on Linux the XKB keycode; 0 when unknown). Keypad keys
// go by their Qt key, other keys that type no text by their Qt key, digits
// and letters by the physical key, or by the Qt key without a scan code.
// 0 for a key the program has no code for.
uint16_t VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode);
uint16_t VirtualKey(const QKeyEvent& event);

}  // namespace platform
