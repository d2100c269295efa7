/*
 * Creates a QApplication only when none exists; argc and argv are static because Qt needs them to
 * stay valid for the application's whole life.
 */
#include "tests/common/qtapplication.h"

#include <QApplication>

namespace qvtest {

void EnsureApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "quenlivar-tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

}  // namespace qvtest
