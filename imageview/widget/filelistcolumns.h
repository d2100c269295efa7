#pragma once
// The columns of a file dialog's detail list sized to what they show: the
// size, type and date columns as wide as their widest entry and heading, the
// name column taking the rest of the list's width. A list too narrow for
// them all widens its dialog, as far as the screen allows.

#include <vector>

class QFileDialog;

namespace iv {

// The widths of the columns whose contents need `contents` (the name column
// first) in a list `room` wide. With room for all, every column but the
// first gets its contents' width and the first the rest. Without, the other
// columns still get theirs, and the first at least its contents' width or
// half the room, whichever is less (the list then scrolls sideways).
std::vector<int> FileColumnWidths(const std::vector<int>& contents, int room);

// Keeps the detail list of `dialog` sized so while the dialog lives: when a
// folder is read, when entries learn their size, type and date, and when the
// list changes its width. A dialog without that list is left as it is.
void FitFileListColumns(QFileDialog& dialog);

}  // namespace iv
