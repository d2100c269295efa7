#pragma once
// Room for texts in windows laid out by hand. The designed sizes were taken
// for Tahoma; with another font installed a caption may need more room, and
// a fixed-size control would cut it.

class QWidget;

namespace skin {

// The width `control` needs to show its whole caption in its own font and
// style, or 0 when it shows no single-line caption (no text, a picture, a
// word-wrapped label).
int TextWidth(QWidget& control);

// Widens every control inside `window` whose caption does not fit, keeping
// its designed width as the least; a fixed-size window grows when a control
// would pass its right edge, keeping the narrower of the control's margins.
void FitTexts(QWidget& window);

}  // namespace skin
