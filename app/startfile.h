#pragma once
// Which file the program starts with: the chart or picture the command line
// names, else the default chart in the program's folder when there is one.

#include <QString>

namespace app {

// The chart the program reads and writes when no other is named:
// "default.chart" in `programFolder` (ending in '/').
QString DefaultChartFileName(const QString& programFolder);

struct TStartFile {
  QString chart;    // the chart to read; empty when none
  QString picture;  // the picture to start a chart from, as given; empty when none
};

// `argument` is the command line's first argument (empty: none). A chart it
// names is given as an absolute path; without it, `defaultChart` is given as
// it is, when that file exists.
TStartFile ChooseStartFile(const QString& argument, const QString& defaultChart);

}  // namespace app
