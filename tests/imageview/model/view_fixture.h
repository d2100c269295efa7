#pragma once
// A view of a given outer size showing a picture of a given size.

#include "imageview/model/imageview.h"

#include <gtest/gtest.h>

namespace iv {

class ViewTest : public ::testing::Test {
 protected:
  void Show(int32_t width, int32_t height, TIVPixelFormat format = TIVPixelFormat::iv24RGB) {
    ASSERT_TRUE(view.IVBitmap()->Allocate(width, height, format));
    view.IVBitmap()->Fill(qRgb(255, 255, 255));
    view.Update();
  }
  void ExpectBand(int32_t x, int32_t y, int32_t w, int32_t h) const {
    EXPECT_EQ(view.SelectedRect(), (TIVBox{x, y, w, h}));
  }

  TImageView view;
};

}  // namespace iv
