// The pictures of the tool buttons stay sharp on screens that show more
// than one device pixel per pixel.
#include "app/imagelist.h"
#include "app_test_support.h"
#include "tests/common/qtapplication.h"

#include <QToolButton>

namespace {

using apptest::MainFormTest;

TEST_F(MainFormTest, ToolButtonPicturesAreDrawnForTheScreensScale) {
  const QToolButton* buttons[] = {form->OpenButton,   form->PasteButton,  form->ButtonUp,
                                  form->ButtonDown,   form->ZoomInButton, form->ZoomOutButton};
  for (const QToolButton* button : buttons) {
    SCOPED_TRACE(button->objectName().toStdString());
    const QSize size = button->iconSize();
    for (const qreal ratio : {1.0, 2.0, 3.0}) {
      const QPixmap shown = button->icon().pixmap(size, ratio);
      EXPECT_EQ(shown.size(), size * ratio) << "at " << ratio << " the picture is enlarged";
    }
  }
}

// At one to one, in every mode (the disabled and selected ones as the
// style makes them of a picture), the icon shows the list's picture, and
// asked for half its size, the picture reduced.
TEST(ImageList, IconAtOneToOneIsTheListsPicture) {
  qvtest::EnsureApplication();
  for (int i = 0; i < app::kImageListCount; ++i) {
    const auto index = app::TImageListIndex(i);
    const QPixmap picture = app::ImageList1Picture(index);
    EXPECT_EQ(picture.size(), app::ImageList1PictureSize(index));
    const QIcon fromPicture(picture);
    for (const QSize size : {picture.size(), picture.size() / 2}) {
      for (const QIcon::Mode mode :
           {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        EXPECT_EQ(app::ImageList1Icon(index).pixmap(size, 1.0, mode).toImage(),
                  fromPicture.pixmap(size, 1.0, mode).toImage())
            << "picture " << i << " mode " << mode << " width " << size.width();
      }
    }
  }
}

}  // namespace
