#pragma once
// TStartupRead: the file the program starts with (the chart or picture the
// command line names, else the default chart), read and decoded on a thread
// of its own while Qt and the window are being set up. The window takes the
// result where it would otherwise read the file itself; a result for any
// other file is never used.

#include "app/chartread.h"
#include "imageview/io/pictureload.h"

#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <thread>

namespace iv {
class TImageView;
class TIVBitmap;
}  // namespace iv

namespace app {

// A picture decoded ahead, and what its decoding gave.
struct TStartupPicture {
  std::unique_ptr<iv::TIVBitmap> picture;
  iv::TPictureLoad load;
};

class TStartupRead {
 public:
  // Starts reading a chart on a thread of its own. `argument` is the
  // command line's first argument (empty: none); `programFolder` the folder
  // of the program file, ending in '/'.
  TStartupRead(const QString& argument, const QString& programFolder);
  // Starts decoding the picture the argument names, if it is one the
  // loader reads through Qt and its decoding has not started yet, on a
  // thread of its own. Called once the application exists: Qt's image
  // readers need it. A picture for a reader of our own is decoded from the
  // construction on.
  void StartPictureRead();
  // Waits for the thread and drops what was not taken. Called before the
  // application object goes: the readers on the thread may use it.
  void Finish();
  // Finishes, when that has not been done.
  ~TStartupRead();
  TStartupRead(const TStartupRead&) = delete;
  TStartupRead& operator=(const TStartupRead&) = delete;

  // When the chart read is that of `absoluteFileName` (and not yet taken):
  // waits for it, moves it into `view` (see TImageView::TakeContent) and
  // gives what the read gave besides. Empty otherwise.
  std::optional<TChartRead> TakeChart(const QString& absoluteFileName, iv::TImageView& view);
  // When the picture decoded is that of `fileName` (as the command line
  // gave it, not yet taken): waits for it and gives it, held as a new
  // window's view holds its picture, with what the decoding gave; throws
  // what the loader threw. Empty otherwise.
  std::optional<TStartupPicture> TakePicture(const QString& fileName);

 private:
  void Wait();
  void StartDecoding();

  QString fChartFile;    // absolute; empty when no chart is read
  QString fPictureArgument;  // the argument when it names no chart
  QString fPictureFile;      // as given; empty when no picture is read
  std::unique_ptr<iv::TImageView> fChartView;
  TChartRead fChart;
  std::unique_ptr<iv::TIVBitmap> fPicture;
  iv::TPictureLoad fPictureLoad;
  std::exception_ptr fPictureError;
  std::thread fThread;
};

}  // namespace app
