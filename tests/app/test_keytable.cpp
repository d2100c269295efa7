// The key table without a window: what each row key does to a band, at the
// exact edges of its condition, which keys are row keys at all, and the
// table's own consistency.
#include "app/keytable.h"
#include "platform/physicalkey.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using app::TBandPlace;
using app::TRowKeyAction;
using app::TZoomStep;
namespace vk = platform::vk;

// Short names for the modifier sets, so each case fits on one line; kAlt is used only among the
// keys that must not count as row keys.
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

// A band of 33 rows, columns 10..509 (exclusive right edge 510).
TBandPlace Band(int32_t y, int32_t pictureHeight, int32_t h = 33, bool firstRow = false) {
  // Brace order puts the band's left edge at 10 with width 500, which is why every Selected result
  // spans x 10 to 510; y, the band height h and the picture height H vary per case.
  return {10, y, 500, h, pictureHeight, firstRow};
}

// The band selected from `top` to the exclusive `bottom`.
TRowKeyAction Selected(int32_t top, int32_t bottom, bool follow = false, bool sound = false) {
  // Fields not named here keep their defaults, so comparing against this value also checks that
  // the action sets no row, zoom or scroll flag.
  return {.select = true,
          .x1 = 10,
          .y1 = top,
          .x2 = 510,
          .y2 = bottom,
          .ensureVisible = follow,
          .stepSound = sound};
}

TRowKeyAction Row(int32_t row) { return {.row = row}; }

TRowKeyAction Zoomed(TZoomStep step, bool follow) {
  return {.zoom = step, .ensureVisible = follow};
}

// Sets exactly one of the two scroll flags on the copy: scrollToTop for Home, scrollDownToBand for
// End.
TRowKeyAction Scrolled(TRowKeyAction a, bool toTop) {
  (toTop ? a.scrollToTop : a.scrollDownToBand) = true;
  return a;
}

// A default action: the key is still a row key, so RowKeyAction returns a value, but nothing
// moves, as when the band already sits at an edge.
const TRowKeyAction kNothing;

struct RowKeyCase {
  const char* name;
  uint16_t key;
  Qt::KeyboardModifiers modifiers;
  TBandPlace band;
  TRowKeyAction expected;
};

// Worked edges: Up from y 100 with height 33 selects 67..100; from y 33 it reaches 0 exactly, and
// from y 32 it would pass above 0, so nothing happens. Down from 300 gives 333..366, allowed with
// H 368 (366 = H - 2) but not with H 367. Shift+Up shrinks a band 3 high to 100..102 and stops at
// 2 high. Digit 0 means row 10.
const RowKeyCase kRowKeyCases[] = {
    {"Up one row", vk::kUp, kNone, Band(100, 400), Selected(67, 100, true, true)},
    {"Up to the top exactly", vk::kUp, kNone, Band(33, 400), Selected(0, 33, true, true)},
    {"Up a pixel short of a row", vk::kUp, kNone, Band(32, 400), kNothing},
    {"Up at the top", vk::kUp, kNone, Band(0, 400), kNothing},
    {"Ctrl+Up to the top", vk::kUp, kCtrl, Band(1, 400), Selected(0, 33, true)},
    {"Ctrl+Up at the top", vk::kUp, kCtrl, Band(0, 400), kNothing},
    {"Shift+Up to 2 pixels", vk::kUp, kShift, Band(100, 400, 3), Selected(100, 102)},
    {"Shift+Up at 2 pixels", vk::kUp, kShift, Band(100, 400, 2), kNothing},
    // The lowest exclusive bottom a move down may test against is H - 2.
    {"Down to the exact edge", vk::kDown, kNone, Band(300, 368), Selected(333, 366, true, true)},
    {"Down a pixel past the edge", vk::kDown, kNone, Band(300, 367), kNothing},
    {"Down from the default band", vk::kDown, kNone, Band(366, 400), kNothing},
    {"Ctrl+Down at the exact edge", vk::kDown, kCtrl, Band(333, 368), Selected(334, 367, true)},
    {"Ctrl+Down past the edge", vk::kDown, kCtrl, Band(333, 367), kNothing},
    {"Shift+Down at the exact edge", vk::kDown, kShift, Band(333, 368), Selected(333, 367)},
    {"Shift+Down past the edge", vk::kDown, kShift, Band(333, 367), kNothing},
    {"Home with a first row", vk::kHome, kNone, Band(200, 400, 33, true), Row(app::kTopMostRow)},
    {"Home without", vk::kHome, kNone, Band(200, 400), Scrolled(Selected(0, 33), true)},
    {"End with a first row", vk::kEnd, kNone, Band(0, 400, 33, true), Row(1)},
    {"End without", vk::kEnd, kNone, Band(0, 400), Scrolled(Selected(366, 399), false)},
    {"digit 1", '1', kNone, Band(0, 400), Row(1)},
    {"digit 9", '9', kNone, Band(0, 400), Row(9)},
    {"digit 0", '0', kNone, Band(0, 400), Row(10)},
    {"keypad 1", vk::kNumpad0 + 1, kNone, Band(0, 400), Row(1)},
    {"keypad 9", vk::kNumpad0 + 9, kNone, Band(0, 400), Row(9)},
    {"keypad 0", vk::kNumpad0, kNone, Band(0, 400), Row(10)},
    {"keypad +", vk::kAdd, kNone, Band(0, 400), Zoomed(TZoomStep::In, true)},
    {"keypad -", vk::kSubtract, kNone, Band(0, 400), Zoomed(TZoomStep::Out, false)},
    {"Shift with keypad +", vk::kAdd, kShift, Band(0, 400),
     Zoomed(TZoomStep::FivePercentMore, true)},
    {"Shift with keypad -", vk::kSubtract, kShift, Band(0, 400),
     Zoomed(TZoomStep::FivePercentLess, false)},
    {"the keypad flag does not count", vk::kUp, Qt::KeypadModifier, Band(100, 400),
     Selected(67, 100, true, true)},
};

// A missing value would mean the key is not a row key at all, which is a different failure from a
// wrong move, so it stops the case before the comparison.
TEST(RowKeyTable, EachKeyMovesTheBandWhenItsConditionHolds) {
  for (const RowKeyCase& c : kRowKeyCases) {
    const std::optional<TRowKeyAction> action = app::RowKeyAction(c.key, c.modifiers, c.band);
    ASSERT_TRUE(action.has_value()) << c.name;
    EXPECT_EQ(*action, c.expected) << c.name;
  }
}

// Alt, a mixed modifier set, a modifier the key does not take, or a key outside the row keys
// (including key 0) must give no value.
TEST(RowKeyTable, OnlyTheExactModifiersMakeARowKey) {
  const std::pair<uint16_t, Qt::KeyboardModifiers> others[] = {
      {vk::kUp, kAlt},        {vk::kUp, kShift | kCtrl}, {'3', kShift},     {'0', kCtrl},
      {vk::kHome, kCtrl},     {vk::kEnd, kShift},        {vk::kAdd, kCtrl}, {'A', kNone},
      {vk::kMultiply, kNone}, {vk::kLeft, kNone},        {0, kNone},
  };
  for (const auto& [key, modifiers] : others)
    EXPECT_FALSE(app::RowKeyAction(key, modifiers, Band(100, 400)).has_value())
        << key << " " << modifiers.toInt();
}

// A key with a modifier set is a shortcut or a row key, never both, and
// no two shortcuts share one; every line of the help picture names one key.
TEST(KeyTable, EveryKeyHasOneMeaning) {
  // Each pair of key and modifier bits seen on a shortcut entry; a failed insert means two
  // shortcuts claim the same key.
  std::set<std::pair<uint16_t, int>> shortcuts;
  for (const app::TKeyEntry& entry : app::KeyTable()) {
    // Every entry is either a shortcut with a command or a row key with a move function, never
    // both and never neither.
    EXPECT_NE(entry.command.has_value(), entry.move != nullptr) << entry.firstKey;
    // The entry covers firstKey through lastKey inclusive; each of those keys must not be a row
    // key under the same modifiers, and must resolve back to the entry's command.
    for (uint16_t key = entry.firstKey; key <= entry.lastKey; ++key) {
      if (entry.command) {
        EXPECT_TRUE(shortcuts.insert({key, entry.modifiers.toInt()}).second) << key;
        EXPECT_FALSE(app::RowKeyAction(key, entry.modifiers, Band(100, 400)).has_value()) << key;
        EXPECT_EQ(app::ShortcutCommand(key, entry.modifiers), entry.command) << key;
      }
    }
    // An entry shown in the help picture stands for a single key, and KeyText must give that key a
    // name.
    if (entry.help) {
      EXPECT_EQ(entry.firstKey, entry.lastKey);
      EXPECT_FALSE(app::KeyText(entry).isEmpty()) << entry.help;
    }
  }
}

TEST(KeyTable, KeysAreNamedAsPeopleReadThem) {
  QStringList names;
  for (const app::TKeyEntry& entry : app::KeyTable())
    if (entry.help) names << app::KeyText(entry);
  // Help names in table order; arrows appear as symbols and modifiers as a Ctrl+ or Shift+ prefix.
  EXPECT_EQ(names, (QStringList{"F2", "↑", "Ctrl+↑", "↓", "Ctrl+↓", "Home", "End", "Shift+↑",
                                "Shift+↓", "S", "H", "+", "-", "Ctrl+0"}));
}

}  // namespace
