// Virtual-key codes of key events: keypad keys, keys that type no text, and
// digits and letters by their physical key.
#include "platform/physicalkey.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

namespace vk = platform::vk;

// Qt gives a Cyrillic letter's key as its upper-case code point.
struct KeyCase {
  const char* name;
  int qtKey;
  Qt::KeyboardModifiers modifiers;
  quint32 scanCode;
  uint16_t expected;
};

const KeyCase kCases[] = {
    // The number pad, NumLock on and off.
    {"keypad 0", Qt::Key_0, Qt::KeypadModifier, 90, vk::kNumpad0},
    {"keypad 7", Qt::Key_7, Qt::KeypadModifier, 79, vk::kNumpad0 + 7},
    {"keypad +", Qt::Key_Plus, Qt::KeypadModifier, 86, vk::kAdd},
    {"Shift with keypad -", Qt::Key_Minus, Qt::KeypadModifier | Qt::ShiftModifier, 82,
     vk::kSubtract},
    {"keypad End, NumLock off", Qt::Key_End, Qt::KeypadModifier, 87, vk::kEnd},
    {"keypad Up, NumLock off", Qt::Key_Up, Qt::KeypadModifier, 80, vk::kUp},
    // Keys that type no text.
    {"Up", Qt::Key_Up, Qt::NoModifier, 111, vk::kUp},
    {"Down", Qt::Key_Down, Qt::ControlModifier, 116, vk::kDown},
    {"Home", Qt::Key_Home, Qt::NoModifier, 110, vk::kHome},
    {"F2", Qt::Key_F2, Qt::NoModifier, 68, vk::kF1 + 1},
    {"Shift", Qt::Key_Shift, Qt::ShiftModifier, 50, vk::kShift},
    // Digits and letters by the physical key, whatever the layout types.
    {"1 of a Russian layout", Qt::Key_1, Qt::NoModifier, 10, '1'},
    {"Shift+1 types !", Qt::Key_Exclam, Qt::ShiftModifier, 10, '1'},
    {"0", Qt::Key_0, Qt::NoModifier, 19, '0'},
    {"Щ on the O key", int(u'Щ'), Qt::NoModifier, 32, 'O'},
    {"Й on the Q key", int(u'Й'), Qt::NoModifier, 24, 'Q'},
    {"Ы on the S key", int(u'Ы'), Qt::NoModifier, 39, 'S'},
    {"Д on the L key", int(u'Д'), Qt::NoModifier, 46, 'L'},
    {"Я on the Z key", int(u'Я'), Qt::NoModifier, 52, 'Z'},
    {"Ь on the M key", int(u'Ь'), Qt::NoModifier, 58, 'M'},
    {"Q of an AZERTY layout on the A key", Qt::Key_Q, Qt::NoModifier, 38, 'A'},
    // No scan code: the Qt key decides.
    {"K without scan code", Qt::Key_K, Qt::ControlModifier, 0, 'K'},
    {"9 without scan code", Qt::Key_9, Qt::NoModifier, 0, '9'},
    {"! without scan code", Qt::Key_Exclam, Qt::ShiftModifier, 0, '1'},
    {") without scan code", Qt::Key_ParenRight, Qt::ShiftModifier, 0, '0'},
    // Keys the program has no code for.
    {"Х on the [ key", int(u'Х'), Qt::NoModifier, 34, 0},
    {"Ж without scan code", int(u'Ж'), Qt::NoModifier, 0, 0},
    {"; on its key", Qt::Key_Semicolon, Qt::NoModifier, 47, 0},
};

TEST(PhysicalKey, VirtualKeyTable) {
  for (const KeyCase& c : kCases) {
    EXPECT_EQ(platform::VirtualKey(c.qtKey, c.modifiers, c.scanCode), c.expected) << c.name;
    const QKeyEvent event(QEvent::KeyRelease, c.qtKey, c.modifiers, c.scanCode, 0, 0);
    EXPECT_EQ(platform::VirtualKey(event), c.expected) << c.name << " (event)";
  }
}

}  // namespace
