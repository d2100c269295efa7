#pragma once
// The picture and its reduced copies: level k halves the picture k times
// (2 x 2 pixels averaged, an odd last row or column averaged with itself).
// Reductions resample from the level that leaves a scale above 0.5 and at
// most 1, so the cost of a frame stays bounded however small the zoom, and
// a zoom by a power of a half copies a level's pixels. Levels are
// built when first asked for, or ahead of time a few rows at a time
// (BuildAhead), so that spare moments prepare them for a zoom-out. A level
// one halving past the built ones can be read before it is built: its rows
// are halved as they are read, so that a frame reads only the part of the
// level it shows.

#include "resampler.h"

#include <QImage>

#include <memory>
#include <optional>
#include <vector>

namespace iv {

class PictureLevels {
 public:
  // Takes the picture without copying its rows where they can be read as
  // they are (24-bit b, g, r and 32-bit pixels); other formats are converted
  // once. The caller keeps the rows unchanged until the next SetPicture or
  // Clear. With useAlpha a picture's alpha is used (premultiplied);
  // without it every pixel is opaque.
  void SetPicture(const QImage& picture, bool useAlpha);
  void Clear();
  bool IsNull() const { return fLevels.empty(); }

  int Width() const;
  int Height() const;
  bool Opaque() const;

  // The level to resample from when the picture is shown at `scale`
  // display pixels per picture pixel.
  int LevelFor(double scale) const;
  // Level k, built on first use (and every level above it).
  const PixelSource& Level(int k);
  // Level k to read from at once: the level itself when it is built or
  // quick to reach, else the rows of level k - 1 (built if need be, and
  // copied to `halved`, which the caller keeps while reading) halved as
  // they are read, with the same pixels.
  PixelSource LevelOrHalving(int k, PixelSource& halved);
  // Level k without building anything: the closest level above it that is
  // built already.
  int BuiltLevelUpTo(int k) const;
  // Level k is built, or building it reads few enough pixels to be done in
  // passing while a frame is drawn.
  bool QuickToReach(int k) const;
  // Level k (and every level above it) can be read at once from now on,
  // through LevelOrHalving, until another picture is set.
  void ReadOnDemand(int k);
  // Level k can be read at once through LevelOrHalving: it is quick to
  // reach, one halving past a built level, or read on demand.
  bool Readable(int k) const;

  // Builds about `pixels` more pixels of the next level a zoom-out would
  // use (down to a level one pixel wide or high). False once every such
  // level is built.
  bool BuildAhead(int64_t pixels);

 private:
  // The next level while it is built a part at a time.
  struct Pending {
    PixelSource level;
    std::unique_ptr<uint8_t[]> bits;
    int rowsDone = 0;
  };

  void StartNextLevel();
  // Halves up to `rows` more rows of the next level; a level whose rows are
  // all done joins the others.
  void BuildNextRows(int rows);

  QImage fPicture;  // keeps the rows of level 0 alive
  std::vector<PixelSource> fLevels;
  std::vector<std::unique_ptr<uint8_t[]>> fStorage;  // rows of levels 1 and up
  std::optional<Pending> fNext;
  int fOnDemand = 0;  // the last level read on demand
};

}  // namespace iv
