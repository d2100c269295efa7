// The baseline of the start-up benchmark: the chart reader alone, as a
// program of its own: the header and the view state of the chart named on
// the command line read into a view. Exit code 0 when it read.
#include "imageview/model/imageview.h"
#include "viewstate/stream.h"
#include "viewstate/viewstate.h"

#include <QString>

int main(int argc, char* argv[]) {
  if (argc < 2) return 2;
  try {
    iv::TImageView view;
    vs::TFileStream stream(QString::fromLocal8Bit(argv[1]), vs::TFileStream::Mode::OpenRead);
    stream.SetPosition(512);
    vs::LoadState(view, stream);
    return view.IsEmpty() ? 1 : 0;
  } catch (...) {
    return 1;
  }
}
