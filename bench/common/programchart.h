#pragma once
// A chart as the real program writes it: the program executed from its
// binary (offscreen) on a picture, then ended as the desktop ends it, so
// that it writes the picture's chart at its close.

#include <QImage>
#include <QString>

namespace bench {

class TBenchProgram;

// Saves `picture` as `name`.png in the benchmark's program folder, runs the
// program (copied there from `programFile`) on it and ends it with SIGTERM
// once it has read the picture. Returns the path of the chart it wrote
// (`name`.chart), or nothing when it wrote none.
QString ChartWrittenByProgram(const TBenchProgram& program, const QString& programFile,
                              const QImage& picture, const QString& name);

}  // namespace bench
