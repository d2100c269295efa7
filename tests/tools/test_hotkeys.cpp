// The hot-key picture tool saves the picture the help window draws, at its
// design size, opaque.
#include "app/hotkeypicture.h"
#include "tests/common/qtapplication.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(HotKeyPictureTool, RendersThePictureTheHelpWindowShows) {
  qvtest::EnsureApplication();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString output = folder.filePath(QStringLiteral("hotkeys.png"));
  QProcess tool;
  tool.start(QStringLiteral(QV_RENDER_HOTKEYS), {output});
  ASSERT_TRUE(tool.waitForFinished(60000));
  ASSERT_EQ(tool.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

  const QImage rendered(output);
  ASSERT_FALSE(rendered.isNull());
  EXPECT_EQ(rendered.size(), QSize(767, 701));
  EXPECT_EQ(rendered.convertToFormat(QImage::Format_RGB32), app::RenderHotKeyPicture(1, 1));
  EXPECT_FALSE(rendered.hasAlphaChannel());
  int dark = 0;
  for (int y = 0; y < rendered.height(); ++y)
    for (int x = 0; x < rendered.width(); ++x) dark += qGray(rendered.pixel(x, y)) < 128;
  EXPECT_GT(dark, 1000) << "the heading and the keys are drawn";
}

TEST(HotKeyPictureTool, WithoutAnOutputFileItSaysHowToUseIt) {
  QProcess tool;
  tool.start(QStringLiteral(QV_RENDER_HOTKEYS), {});
  ASSERT_TRUE(tool.waitForFinished(60000));
  EXPECT_EQ(tool.exitCode(), 2);
  EXPECT_TRUE(tool.readAllStandardError().contains("usage"));
}

}  // namespace
