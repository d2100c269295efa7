/*
 * Picks the start file: an empty argument falls back to the default chart when it exists, and a
 * chart name is made absolute. Any other argument passes on untouched as a picture.
 */
#include "app/startfile.h"

#include "app/chartfile.h"

#include <QFileInfo>

namespace app {

QString DefaultChartFileName(const QString& programFolder) {
  return programFolder + QStringLiteral("default.chart");
}

TStartFile ChooseStartFile(const QString& argument, const QString& defaultChart) {
  if (argument.isEmpty())
    return {QFileInfo::exists(defaultChart) ? defaultChart : QString(), QString()};
  if (IsChartFileName(argument)) return {QFileInfo(argument).absoluteFilePath(), QString()};
  return {QString(), argument};
}

}  // namespace app
