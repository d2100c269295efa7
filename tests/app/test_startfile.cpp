// The choice of the file the program starts with, shared by the window and
// the start-up read.
#include "app/startfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(StartFile, DefaultChartLivesInTheProgramFolder) {
  // The chart name is appended straight to the folder, which is given with its trailing slash.
  EXPECT_EQ(app::DefaultChartFileName(QStringLiteral("/opt/q/")),
            QStringLiteral("/opt/q/default.chart"));
}

TEST(StartFile, ChoosesTheNamedFileElseAnExistingDefaultChart) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path() + QLatin1Char('/');
  const QString present = app::DefaultChartFileName(folder);
  QFile file(present);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString missing = folder + QStringLiteral("none/default.chart");
  const QString relativeChart = QStringLiteral("owl.CHART");
  // The cases cover each branch. With no argument, the default chart is chosen only when its file
  // exists. A relative chart name, even with a capitalised extension, is made absolute against the
  // current folder. An absolute chart name is kept even when the default is missing. A picture
  // argument comes back unchanged in `picture`, with no chart.
  const struct {
    QString argument;
    QString defaultChart;
    QString chart;
    QString picture;
  } cases[] = {
      {QString(), present, present, QString()},
      {QString(), missing, QString(), QString()},
      {relativeChart, present, QDir::current().absoluteFilePath(relativeChart), QString()},
      {QStringLiteral("/p/owl.chart"), missing, QStringLiteral("/p/owl.chart"), QString()},
      {QStringLiteral("owl.png"), present, QString(), QStringLiteral("owl.png")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument.toStdString() + " / " + c.defaultChart.toStdString());
    const app::TStartFile start = app::ChooseStartFile(c.argument, c.defaultChart);
    EXPECT_EQ(start.chart, c.chart);
    EXPECT_EQ(start.picture, c.picture);
  }
}

}  // namespace
