#pragma once
// The one QApplication a test program needs, created on first use.

namespace qvtest {

void EnsureApplication();

}  // namespace qvtest
