#include "platform/physicalkey.h"

#include <QKeyEvent>

#include <array>

namespace platform {

namespace {

// Keys of the number pad that type a digit or an operator.
uint16_t KeypadKey(int qtKey) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return uint16_t(vk::kNumpad0 + (qtKey - Qt::Key_0));
  switch (qtKey) {
    case Qt::Key_Plus: return vk::kAdd;
    case Qt::Key_Minus: return vk::kSubtract;
    case Qt::Key_Asterisk: return vk::kMultiply;
    case Qt::Key_Slash: return vk::kDivide;
    case Qt::Key_Period:
    case Qt::Key_Comma: return vk::kDecimal;
    default: return 0;
  }
}

// Keys that type no text; the number pad gives some of them with NumLock off.
uint16_t NonTextKey(int qtKey) {
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return uint16_t(vk::kF1 + (qtKey - Qt::Key_F1));
  switch (qtKey) {
    case Qt::Key_Backspace: return vk::kBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vk::kTab;
    case Qt::Key_Clear: return vk::kClear;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::kReturn;
    case Qt::Key_Shift: return vk::kShift;
    case Qt::Key_Control: return vk::kControl;
    case Qt::Key_Alt: return vk::kMenu;
    case Qt::Key_Pause: return vk::kPause;
    case Qt::Key_CapsLock: return vk::kCapital;
    case Qt::Key_Escape: return vk::kEscape;
    case Qt::Key_Space: return vk::kSpace;
    case Qt::Key_PageUp: return vk::kPrior;
    case Qt::Key_PageDown: return vk::kNext;
    case Qt::Key_End: return vk::kEnd;
    case Qt::Key_Home: return vk::kHome;
    case Qt::Key_Left: return vk::kLeft;
    case Qt::Key_Up: return vk::kUp;
    case Qt::Key_Right: return vk::kRight;
    case Qt::Key_Down: return vk::kDown;
    case Qt::Key_Insert: return vk::kInsert;
    case Qt::Key_Delete: return vk::kDelete;
    default: return 0;
  }
}

// A run of XKB keycodes (evdev code + 8) along one row of the keyboard.
struct KeyRow {
  quint32 firstScanCode;
  const char* keys;
};

// The digit and letter rows, the same keys whatever the layout.
constexpr std::array<KeyRow, 4> kKeyRows = {{
    {10, "1234567890"},
    {24, "QWERTYUIOP"},
    {38, "ASDFGHJKL"},
    {52, "ZXCVBNM"},
}};

uint16_t PhysicalTextKey(quint32 scanCode) {
  for (const KeyRow& row : kKeyRows) {
    const quint32 length = quint32(std::char_traits<char>::length(row.keys));
    if (scanCode >= row.firstScanCode && scanCode < row.firstScanCode + length)
      return uint16_t(row.keys[scanCode - row.firstScanCode]);
  }
  return 0;
}

// Without a scan code: digits and letters by their Qt key, and the shifted
// digits of the US layout by their digit.
uint16_t TextKeyByQtKey(int qtKey) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return uint16_t(vk::k0 + (qtKey - Qt::Key_0));
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return uint16_t(vk::kA + (qtKey - Qt::Key_A));
  switch (qtKey) {
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
  }
}

}  // namespace

uint16_t VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode) {
  if (modifiers.testFlag(Qt::KeypadModifier)) {
    if (const uint16_t key = KeypadKey(qtKey)) return key;
  }
  if (const uint16_t key = NonTextKey(qtKey)) return key;
  if (const uint16_t key = PhysicalTextKey(nativeScanCode)) return key;
  return TextKeyByQtKey(qtKey);
}

uint16_t VirtualKey(const QKeyEvent& event) {
  return VirtualKey(event.key(), event.modifiers(), event.nativeScanCode());
}

}  // namespace platform
