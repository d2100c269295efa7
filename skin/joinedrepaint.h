#pragma once
// A window's repaint handed to the screen as one rectangle. The window
// system gets one request per rectangle of a flushed region, and may show
// the screen between two of them: a key that changes a caption of the title
// bar and the view below it would show the new caption over the old view
// for a moment. When the parts waiting for a repaint cover most of the
// rectangle around them, painting the whole of that rectangle costs little
// more and reaches the screen at once.

#include <QRect>
#include <QRegion>

#include <optional>

namespace skin {

// The rectangle around `pending` (a window's coordinates) when it is made
// of more than one rectangle covering at least half of it; nothing
// otherwise.
std::optional<QRect> JoinedRepaint(const QRegion& pending);

}  // namespace skin
