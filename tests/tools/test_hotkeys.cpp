// The hot-key picture tool saves the picture the help window draws, at its
// design size, opaque, with a row for every key the key table gives a help
// line.
#include "app/hotkeypicture.h"
#include "app/keytable.h"
#include "tests/common/qtapplication.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The picture the tool renders now, or a null image after a failure.
QImage Rendered() {
  qvtest::EnsureApplication();
  QTemporaryDir folder;
  EXPECT_TRUE(folder.isValid());
  const QString output = folder.filePath(QStringLiteral("hotkeys.png"));
  QProcess tool;
  tool.start(QStringLiteral(QV_RENDER_HOTKEYS), {output});
  EXPECT_TRUE(tool.waitForFinished(60000));
  EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  return QImage(output);
}

TEST(HotKeyPictureTool, RendersThePictureTheHelpWindowShows) {
  const QImage rendered = Rendered();
  ASSERT_FALSE(rendered.isNull());
  EXPECT_EQ(rendered.size(), QSize(767, 701));
  EXPECT_EQ(rendered.convertToFormat(QImage::Format_RGB32), app::RenderHotKeyPicture(1, 1));
  EXPECT_FALSE(rendered.hasAlphaChannel());
  int dark = 0;
  for (int y = 0; y < rendered.height(); ++y)
    for (int x = 0; x < rendered.width(); ++x) dark += qGray(rendered.pixel(x, y)) < 128;
  EXPECT_GT(dark, 1000) << "the heading and the keys are drawn";
}

// Every key of the table with a help line has its row: its tag, filled with
// the tags' ground, crosses a column near the tags' left edge.
TEST(HotKeyPictureTool, EveryKeyWithAHelpLineHasItsRow) {
  const QImage rendered = Rendered();
  ASSERT_FALSE(rendered.isNull());
  const QRgb tagGround = qRgb(0xEE, 0xF0, 0xF4);
  int tags = 0;
  bool inTag = false;
  for (int y = 0; y < rendered.height(); ++y) {
    const bool ground = rendered.pixel(40, y) == tagGround;
    tags += ground && !inTag;
    inTag = ground;
  }
  int lines = 0;
  for (const app::TKeyEntry& entry : app::KeyTable()) lines += entry.help != nullptr;
  EXPECT_EQ(tags, lines);
}

TEST(HotKeyPictureTool, WithoutAnOutputFileItSaysHowToUseIt) {
  QProcess tool;
  tool.start(QStringLiteral(QV_RENDER_HOTKEYS), {});
  ASSERT_TRUE(tool.waitForFinished(60000));
  EXPECT_EQ(tool.exitCode(), 2);
  EXPECT_TRUE(tool.readAllStandardError().contains("usage"));
}

}  // namespace
