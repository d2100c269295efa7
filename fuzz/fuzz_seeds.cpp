// Writes a few small view states, one file each, into the folder given:
// the seed corpus of the view state fuzz target.

#include "imageview/model/imageview.h"
#include "viewstate/layers.h"
#include "viewstate/selection.h"
#include "viewstate/viewstate.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Allocates the picture and fills every byte of its image: each third byte is 255 and the others
// are i * 37 cut to a byte, for example 37, 74, 148, 185.
void Picture(iv::TIVBitmap& bitmap, int w, int h, iv::TIVPixelFormat format) {
  bitmap.Allocate(w, h, format);
  for (int64_t i = 0; i < bitmap.ImageSize(); ++i)
    bitmap.Bits()[i] = static_cast<uint8_t>(i % 3 == 0 ? 255 : i * 37);
}

// Each seed starts from a fresh view with 200 by 150 bounds; make fills the view and saves into
// the memory stream, whose bytes are copied to the file. It returns false if the file cannot be
// opened, fully written or closed.
bool Write(const std::string& path, const std::function<void(iv::TImageView&, vs::TStream&)>& make) {
  iv::TImageView view;
  view.SetBounds(200, 150);
  vs::TMemoryStream stream;
  make(view, stream);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(stream.Data().data(), 1, stream.Data().size(), file) ==
                  stream.Data().size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  using Make = std::function<void(iv::TImageView&, vs::TStream&)>;
  // Each entry pairs a file name with the function that builds the view's content and saves it
  // into the stream.
  const std::pair<const char*, Make> seeds[] = {
      {"chart", [](iv::TImageView& v, vs::TStream& s) {
         Picture(*v.IVBitmap(), 12, 9, iv::TIVPixelFormat::iv24RGB);
         // Update runs after the bitmap changes and before any selection or saving, so that the
         // view works from the new picture.
         v.Update();
         v.SetSelectionOptions(0x0C66);
         v.Select(0, 3, 12, 6);
         vs::SaveState(v, s);
       }},
      {"palette", [](iv::TImageView& v, vs::TStream& s) {
         Picture(*v.IVBitmap(), 5, 4, iv::TIVPixelFormat::iv8p);
         v.Update();
         vs::SaveState(v, s);
       }},
      {"alpha", [](iv::TImageView& v, vs::TStream& s) {
         Picture(*v.IVBitmap(), 6, 5, iv::TIVPixelFormat::iv32RGB);
         v.IVBitmap()->AlphaChannel()->Bits()[3] = 7;
         v.Update();
         v.SetSelectionMaskDepth(8);
         v.Select(1, 1, 4, 4);
         vs::SaveState(v, s);
       }},
      {"layers", [](iv::TImageView& v, vs::TStream& s) {
         Picture(*v.IVBitmap(), 4, 4, iv::TIVPixelFormat::iv1g);
         v.Update();
         v.LayersAdd();
         v.CurrentLayer().Name = "top";
         v.CurrentLayer().PosX = 2;
         vs::SaveState(v, s);
       }},
      {"raw_layers", [](iv::TImageView& v, vs::TStream& s) {
         Picture(*v.IVBitmap(), 3, 7, iv::TIVPixelFormat::iv8g);
         v.Update();
         // Only the layers are saved here, in the raw form, rather than the whole view state
         // through SaveState.
         vs::LayersSaveToStream(v, s, vs::kLayersRaw);
       }},
  };
  for (const auto& [name, make] : seeds) {
    // The first file that cannot be written stops the run with status 1, and no later seeds are
    // written.
    if (!Write(dir + "/" + name, make)) {
      std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name);
      return 1;
    }
  }
  return 0;
}
