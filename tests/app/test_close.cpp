// The window's close, whatever asks for it (the close button or Ctrl+W,
// the end of the program from outside): the view lets go of its reduced
// copies and frames before the chart is written, so that the close never
// holds more memory than the window held before it; and a request to close
// that comes while a close runs, or after the window closed, writes
// nothing. The heap is counted at every allocation: a program of its own.
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <functional>

#include "app_test_support.h"
#include "support/vok_ini.h"
#include "tests/imageview/io/heap_counter.h"

namespace {

using apptest::MainFormTest;
using iv::test::HeapBytes;
using iv::test::HeapPeak;
using iv::test::ResetHeapPeak;

class CloseTest : public MainFormTest {
 protected:
  // The window shows a chart picture zoomed out to fit, drawn at full
  // quality, with the reduced copies built that spare time builds.
  void ShowZoomedOut(int width, int height) {
    form->LoadPicture(WritePicture(QStringLiteral("owl.png"), ChartImage(width, height)));
    form->FFilename = Chart();
    form->show();
    form->AutoFitActionExecute();
    Settle();
  }
  static void Settle() {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  QString Chart() const { return ProgramFile(QStringLiteral("owl.chart")); }
};

const struct {
  const char* name;
  std::function<void(app::TMainForm&)> close;
} kCloses[] = {
    {"Ctrl+W", [](app::TMainForm& form) { form.CloseAction->trigger(); }},
    {"close button", [](app::TMainForm& form) { form.close(); }},
    {"ended from outside", [](app::TMainForm& form) { form.SaveBeforeTermination(); }},
};

TEST_F(CloseTest, TheChartIsWrittenWithNoMoreMemoryThanTheWindowHeld) {
  for (const auto& way : kCloses) {
    SCOPED_TRACE(way.name);
    CreateForm();
    ShowZoomedOut(3000, 2000);
    QFile::remove(Chart());
    const int64_t held = HeapBytes();
    ResetHeapPeak();
    way.close(*form);
    const int64_t peak = HeapPeak();
    EXPECT_TRUE(QFile::exists(Chart()));
    // What the view kept to show the picture (about a third of the
    // picture's 18 MB) pays for the write's buffers.
    EXPECT_LE(peak - held, 256 * 1024) << "held " << held << ", peak " << peak;
    EXPECT_LT(HeapBytes(), held - 3'000'000);
  }
}

// A request to close while the knitter is asked whether to close without
// the chart, or after the window closed, leaves the chart to that close.
TEST_F(CloseTest, ARequestDuringOrAfterACloseWritesNothing) {
  for (const auto& second : kCloses) {
    SCOPED_TRACE(second.name);
    CreateForm();
    ShowZoomedOut(60, 40);
    const QString unwritable = ProgramFile(QStringLiteral("no-such-folder/owl.chart"));
    form->FFilename = unwritable;
    bool secondClosed = true;
    dialogs->closeAnswers = {false};
    dialogs->whileAskedToClose = [&] {
      form->FFilename = Chart();
      second.close(*form);
      secondClosed = !form->isVisible();
    };
    EXPECT_FALSE(form->close());
    EXPECT_FALSE(secondClosed);
    EXPECT_FALSE(QFile::exists(Chart()));
    EXPECT_EQ(dialogs->errors.size(), 1);

    // The knitter stayed; the next close writes the chart.
    dialogs->whileAskedToClose = nullptr;
    EXPECT_TRUE(form->close());
    ASSERT_TRUE(QFile::exists(Chart()));
    ASSERT_TRUE(QFile::remove(Chart()));
    QFile::remove(vok::IniFileName());
    second.close(*form);
    EXPECT_FALSE(QFile::exists(Chart()));
    EXPECT_FALSE(QFile::exists(vok::IniFileName()));
  }
}

}  // namespace
