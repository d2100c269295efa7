/*
 * Holds the main window's key table and answers lookups from it. Each entry comes from Shortcut
 * (one key, one command) or from RowKey/RowKeys (a key or a run of keys, with a condition and a
 * move on the band). ShortcutCommand and RowKeyAction scan the table in order and take the first
 * entry that fits, so where an entry sits decides between entries for the same key. The conditions
 * and moves are plain functions of the band's place: the moves return TRowKeyAction values and
 * change nothing themselves. KeyText names an entry's key for the menus and the help picture.
 */
#include "app/keytable.h"

#include "platform/physicalkey.h"

namespace app {

namespace {

namespace vk = platform::vk;

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
// Only these modifiers are compared; anything else Qt reports, such as the keypad flag, is masked
// away before matching.
constexpr Qt::KeyboardModifiers kCounted =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
// F-key codes run one after another, so F2 is one past F1.
constexpr uint16_t kF2 = vk::kF1 + 1;

// ---- Conditions -------------------------------------------------------------

// The band's exclusive bottom edge that the moves down test against: a row
// step may bring it to this edge, a pixel step one past it, to the picture's
// last row but one, where the default band and End also put it.
int64_t LowestBottom(const TBandPlace& b) { return int64_t{b.pictureHeight} - 2; }

bool Always(const TBandPlace&) { return true; }
// A whole-row step up needs h rows above the band: with y 10 and h 10 the new band is 0 to 10;
// with y 9 it does not fit and the key does nothing.
bool RowAboveFits(const TBandPlace& b) { return b.y > 0 && int64_t{b.y} - b.h >= 0; }
bool BelowTheTop(const TBandPlace& b) { return b.y > 0; }
// Shrinking the bottom edge by one keeps a band of at least two rows: h 3 becomes 2, and h 2 is
// left alone.
bool TallerThanTwo(const TBandPlace& b) { return b.y >= 0 && b.h > 2; }
bool RowBelowFits(const TBandPlace& b) {
  // With a picture 100 rows high the limit is 98: a band at y 78, h 10 may step to 88..98, but a
  // band at y 79 stays where it is.
  return int64_t{b.y} + 2 * int64_t{b.h} <= LowestBottom(b);
}
bool PixelBelowFits(const TBandPlace& b) { return int64_t{b.y} + b.h <= LowestBottom(b); }
// FirstRowMarked and NoFirstRow are exact opposites, so one of each paired Home or End entry
// always applies.
bool FirstRowMarked(const TBandPlace& b) { return b.firstRowMarked; }
bool NoFirstRow(const TBandPlace& b) { return !b.firstRowMarked; }

// ---- Moves ------------------------------------------------------------------

// The band from `top` to the exclusive `bottom`, its columns kept.
TRowKeyAction Select(const TBandPlace& b, int32_t top, int32_t bottom) {
  return {.select = true, .x1 = b.x, .y1 = top, .x2 = b.x + b.w, .y2 = bottom};
}

// Row and pixel steps are the moves that keep the band in view; only a whole-row step plays the
// step sound.
TRowKeyAction Followed(TRowKeyAction a, bool stepSound) {
  a.ensureVisible = true;
  a.stepSound = stepSound;
  return a;
}

TRowKeyAction OneRowUp(const TBandPlace& b, uint16_t) {
  return Followed(Select(b, b.y - b.h, b.y), true);
}
TRowKeyAction OnePixelUp(const TBandPlace& b, uint16_t) {
  return Followed(Select(b, b.y - 1, b.y + b.h - 1), false);
}
// Moves only the bottom edge and keeps the top; neither this nor BottomEdgeDown asks to scroll or
// to sound.
TRowKeyAction BottomEdgeUp(const TBandPlace& b, uint16_t) { return Select(b, b.y, b.y + b.h - 1); }
TRowKeyAction OneRowDown(const TBandPlace& b, uint16_t) {
  return Followed(Select(b, b.y + b.h, b.y + 2 * b.h), true);
}
TRowKeyAction OnePixelDown(const TBandPlace& b, uint16_t) {
  return Followed(Select(b, b.y + 1, b.y + b.h + 1), false);
}
TRowKeyAction BottomEdgeDown(const TBandPlace& b, uint16_t) {
  return Select(b, b.y, b.y + b.h + 1);
}

TRowKeyAction PictureTop(const TBandPlace& b, uint16_t) {
  TRowKeyAction a = Select(b, 0, b.h);
  a.scrollToTop = true;
  return a;
}
TRowKeyAction PictureBottom(const TBandPlace& b, uint16_t) {
  // Keeps the band's height and lays its bottom on the picture's last row but one: with 100 rows
  // and h 10 it spans 89 to 99. The top is computed in 64 bits before narrowing.
  TRowKeyAction a = Select(b, int32_t(int64_t{b.pictureHeight} - b.h - 1), b.pictureHeight - 1);
  a.scrollDownToBand = true;
  return a;
}

// Row 0 means no row, which is why the 0 keys map to row 10 rather than to 0.
TRowKeyAction GoTo(int32_t row) { return {.row = row}; }
TRowKeyAction TopMostRow(const TBandPlace&, uint16_t) { return GoTo(kTopMostRow); }
TRowKeyAction RowOne(const TBandPlace&, uint16_t) { return GoTo(1); }
TRowKeyAction RowTen(const TBandPlace&, uint16_t) { return GoTo(10); }
// Digit key codes equal their characters, so '1' gives row 1 and '9' gives row 9; on the keypad,
// kNumpad0 + 3 gives row 3.
TRowKeyAction RowOfDigit(const TBandPlace&, uint16_t key) { return GoTo(key - '0'); }
TRowKeyAction RowOfKeypadDigit(const TBandPlace&, uint16_t key) { return GoTo(key - vk::kNumpad0); }

TRowKeyAction Zoom(TZoomStep step, bool ensureVisible) {
  return {.zoom = step, .ensureVisible = ensureVisible};
}
// Zooming in keeps the band in view; zooming out does not ask for it.
TRowKeyAction ZoomIn(const TBandPlace&, uint16_t) { return Zoom(TZoomStep::In, true); }
TRowKeyAction ZoomOut(const TBandPlace&, uint16_t) { return Zoom(TZoomStep::Out, false); }
TRowKeyAction FivePercentMore(const TBandPlace&, uint16_t) {
  return Zoom(TZoomStep::FivePercentMore, true);
}
TRowKeyAction FivePercentLess(const TBandPlace&, uint16_t) {
  return Zoom(TZoomStep::FivePercentLess, false);
}

// ---- The table ----------------------------------------------------------------

constexpr TKeyEntry Shortcut(uint16_t key, Qt::KeyboardModifiers modifiers, TCommand command,
                             const char* help = nullptr) {
  // A shortcut's range is its one key, and it has no condition or move, which is how the lookups
  // tell the two kinds apart.
  return {key, key, modifiers, command, nullptr, nullptr, help};
}

constexpr TKeyEntry RowKeys(uint16_t firstKey, uint16_t lastKey, Qt::KeyboardModifiers modifiers,
                            TRowKeyCondition condition, TRowKeyMove move,
                            const char* help = nullptr) {
  // An empty command marks a row key.
  return {firstKey, lastKey, modifiers, std::nullopt, condition, move, help};
}

constexpr TKeyEntry RowKey(uint16_t key, Qt::KeyboardModifiers modifiers,
                           TRowKeyCondition condition, TRowKeyMove move,
                           const char* help = nullptr) {
  return RowKeys(key, key, modifiers, condition, move, help);
}

// clang-format off
const TKeyEntry kKeys[] = {
    // Shown in the help picture, in this order.
    Shortcut(kF2,           kNone,  TCommand::Open,                  "открыть изображение"),
    RowKey(vk::kUp,         kNone,  RowAboveFits,   OneRowUp,        "сдвинуть выделение вверх на строку"),
    RowKey(vk::kUp,         kCtrl,  BelowTheTop,    OnePixelUp,      "сдвинуть выделение вверх на пиксель"),
    RowKey(vk::kDown,       kNone,  RowBelowFits,   OneRowDown,      "сдвинуть выделение вниз на строку"),
    RowKey(vk::kDown,       kCtrl,  PixelBelowFits, OnePixelDown,    "сдвинуть выделение вниз на пиксель"),
    RowKey(vk::kHome,       kNone,  FirstRowMarked, TopMostRow,      "сдвинуть выделение в начало изображения"),
    RowKey(vk::kHome,       kNone,  NoFirstRow,     PictureTop),
    RowKey(vk::kEnd,        kNone,  FirstRowMarked, RowOne,          "сдвинуть выделение в конец изображения"),
    RowKey(vk::kEnd,        kNone,  NoFirstRow,     PictureBottom),
    RowKey(vk::kUp,         kShift, TallerThanTwo,  BottomEdgeUp,    "уменьшить выделение на один пиксель"),
    RowKey(vk::kDown,       kShift, PixelBelowFits, BottomEdgeDown,  "увеличить выделение на один пиксель"),
    Shortcut('S',           kNone,  TCommand::Sound,                 "включить/выключить звук"),
    Shortcut('H',           kNone,  TCommand::Shadow,                "включить/выключить затемнение"),
    RowKey(vk::kAdd,        kNone,  Always,         ZoomIn,          "увеличить масштаб (на цифровой клавиатуре)"),
    RowKey(vk::kSubtract,   kNone,  Always,         ZoomOut,         "уменьшить масштаб (на цифровой клавиатуре)"),
    Shortcut('0',           kCtrl,  TCommand::Zoom100,               "масштаб 100%"),
    // Not shown there.
    Shortcut('O',           kNone,  TCommand::Open),
    Shortcut('I',           kNone,  TCommand::Info),
    Shortcut('K',           kCtrl,  TCommand::AutoFit),
    Shortcut('K',           kNone,  TCommand::AutoFit),
    Shortcut('W',           kCtrl,  TCommand::Close),
    Shortcut('M',           kNone,  TCommand::MaxSelectWidth),
    Shortcut(vk::kHome,     kCtrl,  TCommand::ResetBand),
    Shortcut('1',           kShift, TCommand::MarkFirstRow),
    Shortcut('S',           kCtrl,  TCommand::SaveAs),
    RowKeys('1', '9',       kNone,  Always,         RowOfDigit),
    RowKeys(vk::kNumpad0 + 1, vk::kNumpad0 + 9,
                            kNone,  Always,         RowOfKeypadDigit),
    RowKey('0',             kNone,  Always,         RowTen),
    RowKey(vk::kNumpad0,    kNone,  Always,         RowTen),
    RowKey(vk::kAdd,        kShift, Always,         FivePercentMore),
    RowKey(vk::kSubtract,   kShift, Always,         FivePercentLess),
};
// clang-format on

bool Matches(const TKeyEntry& entry, uint16_t key, Qt::KeyboardModifiers modifiers) {
  // The key range is inclusive at both ends, and the modifiers must be exactly equal after
  // masking, so Ctrl+S never matches the plain S entry.
  return key >= entry.firstKey && key <= entry.lastKey && entry.modifiers == (modifiers & kCounted);
}

QString KeyName(uint16_t key) {
  // F-keys are named by their offset from F1: the F2 code gives "F2".
  if (key >= vk::kF1 && key < vk::kF1 + 24) return QStringLiteral("F%1").arg(key - vk::kF1 + 1);
  // Digit and letter codes are their own characters; a key not listed below, such as a keypad
  // digit, gets an empty name.
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return QString(QChar(key));
  switch (key) {
    case vk::kUp:
      return QStringLiteral("↑");
    case vk::kDown:
      return QStringLiteral("↓");
    case vk::kHome:
      return QStringLiteral("Home");
    case vk::kEnd:
      return QStringLiteral("End");
    case vk::kAdd:
      return QStringLiteral("+");
    case vk::kSubtract:
      return QStringLiteral("-");
  }
  return QString();
}

}  // namespace

// The span covers the whole array in the order written, so the help entries come first.
std::span<const TKeyEntry> KeyTable() { return kKeys; }

std::optional<TCommand> ShortcutCommand(uint16_t key, Qt::KeyboardModifiers modifiers) {
  // The first entry with a command decides; Ctrl+K and plain K both reach AutoFit through separate
  // entries.
  for (const TKeyEntry& entry : kKeys)
    if (entry.command && Matches(entry, key, modifiers)) return entry.command;
  return std::nullopt;
}

std::optional<TRowKeyAction> RowKeyAction(uint16_t key, Qt::KeyboardModifiers modifiers,
                                          const TBandPlace& band) {
  bool rowKey = false;
  // Row entries are tried in table order, and the first one whose condition holds gives the move.
  for (const TKeyEntry& entry : kKeys) {
    if (!entry.move || !Matches(entry, key, modifiers)) continue;
    rowKey = true;
    if (entry.condition(band)) return entry.move(band, key);
  }
  // A key that matched a row entry still gives a value when every condition failed, so the caller
  // knows it was a row key; only a key with no row entry gives nullopt.
  if (!rowKey) return std::nullopt;
  return TRowKeyAction{};  // a row key whose move does not fit does nothing
}

QString KeyText(const TKeyEntry& entry) {
  QString text;
  if (entry.modifiers & Qt::ControlModifier) text += QStringLiteral("Ctrl+");
  if (entry.modifiers & Qt::AltModifier) text += QStringLiteral("Alt+");
  if (entry.modifiers & Qt::ShiftModifier) text += QStringLiteral("Shift+");
  // Only firstKey is named, so a run of keys shows as its first key; the modifiers come in Ctrl,
  // Alt, Shift order, as in "Shift+1".
  return text + KeyName(entry.firstKey);
}

}  // namespace app
