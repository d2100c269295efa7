#pragma once
// The options the window's image view starts with: how the band behaves and
// looks, the mouse and the zoom filter. A chart brings options of its own;
// a chart that cannot be read leaves the view with these again.

namespace iv {
class TImageView;
}  // namespace iv

namespace app {

// Gives `view` the start options.
void SetStartViewOptions(iv::TImageView& view);

// Sets every display setting a view state carries to that of a clean start:
// the start options, the others as a new view has them. The pictures and
// the band stay.
void RestoreStartViewOptions(iv::TImageView& view);

}  // namespace app
