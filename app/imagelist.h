#pragma once
// ImageList1: the ten 32 x 32 pictures of the main window, drawn in code.

#include <QIcon>
#include <QPixmap>

namespace app {

enum class TImageListIndex {
  up = 0,
  down = 1,
  Button_Down = 2,
  Button_Up = 3,
  Zoom_In = 4,
  Zoom_Out = 5,
  open_file_icon = 6,
  zoom = 7,
  zoom2 = 8,
  paste_icon = 9,
};
constexpr int kImageListCount = 10;

// Picture `index` of the list: 30 x 30 for the two buttons' arrows, 32 x 32
// for the others.
QPixmap ImageList1Picture(TImageListIndex index);
// Its size in pixels.
QSize ImageList1PictureSize(TImageListIndex index);
// The same picture as an icon that is drawn anew, not enlarged, for screens
// of 1.5, 2 and 3 device pixels per pixel, each scale when it is first
// shown.
QIcon ImageList1Icon(TImageListIndex index);

}  // namespace app
