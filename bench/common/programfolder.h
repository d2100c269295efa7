#pragma once
// The program folder of a benchmark that runs the real program from its
// binary: a copy of the program, its default chart and its settings.

#include <QImage>
#include <QRect>
#include <QString>

namespace bench {

class TBenchProgram;

// Copies `programFile` into the benchmark's program folder, writes the
// default chart of `picture` (the default band on it) and places the
// window over `window` in the settings. Returns the default chart's path.
QString PrepareProgramFolder(const TBenchProgram& program, const QString& programFile,
                             const QImage& picture, const QRect& window);

}  // namespace bench
