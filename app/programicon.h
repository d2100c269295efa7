#pragma once
// The program's own icon: a chart grid with the row band over it.

#include <QImage>

namespace app {

QImage ProgramIcon(int size);

}  // namespace app
