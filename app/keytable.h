#pragma once
// Every key of the main window, described once: the physical key (a Windows
// virtual-key code, or a run of codes that act alike), the exact modifier
// set, and what it does. A shortcut runs its command when its key goes down;
// a row key moves the band, or zooms, when its key comes up, if its
// condition holds. An entry may carry the line the help picture gives it.
// The key matching, the menus' shortcut texts and the help picture all read
// this table; it needs no window, so it is tested on its own and drawn by
// the help picture tool.

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>
#include <span>

namespace app {

// The commands that shortcuts run; the window binds each to its action.
enum class TCommand {
  Open,
  Info,
  Zoom100,
  AutoFit,
  Close,
  MaxSelectWidth,
  Shadow,
  ResetBand,
  Sound,
  MarkFirstRow,
  SaveAs,
};

// The band as a row key finds it, in picture pixels: left x, top y, width w
// and height h, the picture's height, and whether a first row is marked.
struct TBandPlace {
  int32_t x = 0, y = 0, w = 0, h = 0;
  int32_t pictureHeight = 0;
  bool firstRowMarked = false;
};

// The row that stands for the top-most row lying wholly in the picture.
inline constexpr int32_t kTopMostRow = -1;

enum class TZoomStep { None, In, Out, FivePercentMore, FivePercentLess };

// What a row key does, in the order the window carries it out; the default
// value does nothing.
struct TRowKeyAction {
  // The band's new corners (Select's x1, y1, x2, y2), when `select`.
  bool select = false;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // The row to go to (GoToRow), kTopMostRow included; 0: none.
  int32_t row = 0;
  // A zoom step, with the zoom caption after it.
  TZoomStep zoom = TZoomStep::None;
  // The view's top to 0 when it is below it.
  bool scrollToTop = false;
  // The view scrolled down, never up, to bring the new band's top (y1) to
  // its top.
  bool scrollDownToBand = false;
  bool ensureVisible = false;
  bool stepSound = false;

  bool operator==(const TRowKeyAction&) const = default;
};

using TRowKeyCondition = bool (*)(const TBandPlace& band);
using TRowKeyMove = TRowKeyAction (*)(const TBandPlace& band, uint16_t key);

struct TKeyEntry {
  uint16_t firstKey;
  uint16_t lastKey;
  // Exactly these of Shift, Ctrl and Alt are held.
  Qt::KeyboardModifiers modifiers;
  // A shortcut's command; none for a row key.
  std::optional<TCommand> command;
  // A row key's condition and move; null for a shortcut.
  TRowKeyCondition condition;
  TRowKeyMove move;
  // The help picture's line for the key (UTF-8); null: not shown there.
  const char* help;
};

// The whole table. A command's first entry is the shortcut its menu items
// show; the entries with a help line are the help picture's rows, in order.
std::span<const TKeyEntry> KeyTable();

// The command whose shortcut the key is with exactly these modifiers (Shift,
// Ctrl and Alt count; others are ignored).
std::optional<TCommand> ShortcutCommand(uint16_t key, Qt::KeyboardModifiers modifiers);

// Whether the key with exactly these modifiers is a row key, and then what it
// does to this band: the move of its entry whose condition holds, or nothing.
std::optional<TRowKeyAction> RowKeyAction(uint16_t key, Qt::KeyboardModifiers modifiers,
                                          const TBandPlace& band);

// The key of a one-key entry as the help picture names it: "F2", "Ctrl+↑",
// "Home", "+" for the keypad's plus.
QString KeyText(const TKeyEntry& entry);

}  // namespace app
