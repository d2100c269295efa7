#include "layers.h"

#include "fields.h"
#include "rawbitmap.h"
#include "zlibpack.h"

#include "imageview/io/picturelimits.h"
#include "support/errors.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <cstring>
#include <limits>
#include <vector>

namespace vs {

using iv::TImageView;
using iv::TIVBitmap;
using iv::TIVLayer;

namespace {

constexpr char kMagic[13] = {'P', 'I', 'C', 'T', 'U', 'R', 'E', 'L', 'A', 'Y', 'E', 'R', 'S'};
constexpr int kHeaderSize = 25;
constexpr int32_t kVersion = 7;

// Bytes of a record with an empty name and no user data, as `version` lays
// it out.
int64_t MinRecordSize(int32_t version) {
  if (version >= 7) return 65;
  if (version >= 6) return 57;
  if (version >= 4) return 56;
  if (version >= 3) return 55;
  return 43;
}

int32_t CheckedBlockSize(int64_t size) {
  if (size > std::numeric_limits<int32_t>::max())
    throw vok::EWriteError(vok::PictureTooLargeMessage());
  return static_cast<int32_t>(size);
}

// Pixel bytes that the layers of one block may take in all, so that records
// pointing at the same data cannot multiply memory without bound. Raw and
// zlib blocks: what the stream can inflate to, twice over (an added layer
// starts as a copy of the size of the one before). PNG files: the picture
// memory cap, since a small file may declare a large picture.
class PixelBudget {
 public:
  PixelBudget(int64_t streamSize, int32_t format) {
    const int64_t bound = InflatedSizeBound(streamSize);
    fLeft = bound > std::numeric_limits<int64_t>::max() / 2 ? bound : 2 * bound;
    if (format == kLayersPng) fLeft = iv::MaxPictureBytes();
  }
  bool Allows(int64_t bytes) const { return bytes <= fLeft; }
  void Take(int64_t bytes) {
    if (!Allows(bytes)) throw vok::EReadError(PictureDamagedMessage());
    fLeft -= bytes;
  }

 private:
  int64_t fLeft = 0;
};

// Sets the view's current layer and LayersSelectConstrains aside for the
// time of a write and gives them back on every way out.
class LayerSwitchGuard {
 public:
  explicit LayerSwitchGuard(TImageView& view)
      : fView(view), fCurrent(view.LayersCurrent()), fConstrains(view.LayersSelectConstrains()) {
    fView.SetLayersSelectConstrains(false);
  }
  ~LayerSwitchGuard() {
    fView.SetLayersCurrent(fCurrent);
    fView.SetLayersSelectConstrains(fConstrains);
  }
  LayerSwitchGuard(const LayerSwitchGuard&) = delete;
  LayerSwitchGuard& operator=(const LayerSwitchGuard&) = delete;

 private:
  TImageView& fView;
  int fCurrent;
  bool fConstrains;
};

void WriteRecord(TStream& stream, const TIVLayer& layer) {
  FieldWriter out(stream);
  out.Bool(layer.Visible);
  out.Bool(layer.VisibleBox);
  out.Int32(layer.Transparency);
  out.Double(layer.Opacity);
  out.Int32(layer.PosX);
  out.Int32(layer.PosY);
  out.Bool(layer.Cropped);
  out.Bool(layer.Locked);
  out.Bool(layer.Magnify.Enabled);
  out.Double(layer.Magnify.Rate);
  out.Enum(layer.Magnify.Style);
  out.Enum(layer.Magnify.Source);
  out.Enum(layer.Operation);
  out.Int32(layer.ResizedWidth);
  out.Int32(layer.ResizedHeight);
  out.Enum(layer.ResampleFilter);
  out.Bool(layer.UseResampleFilter);
  WriteAnsiStringWithLength(stream, layer.Name);
  // The count of bytes the layer really holds; 0 or less as it stands.
  const int32_t userDataLen = layer.UserDataLen > 0
                                  ? CheckedBlockSize(static_cast<int64_t>(layer.UserData.size()))
                                  : layer.UserDataLen;
  out.Int32(userDataLen);
  if (userDataLen > 0) out.Bytes(layer.UserData.data(), userDataLen);
  out.Bool(layer.IsMask);
  out.Bool(layer.Selectable);
  out.Bool(layer.DrawOuter);
}

void WritePng(TStream& stream, const TIVBitmap& bitmap) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(bitmap.ToQImage()))
    throw vok::EWriteError(vok::CannotWritePngMessage(writer.errorString()));
  FieldWriter(stream).Bytes(png.constData(), png.size());
}

void WriteLayerData(TStream& stream, const TIVBitmap& bitmap, int32_t format) {
  FieldWriter out(stream);
  if (format == kLayersZlib) {
    // The data go out as they are packed; their byte count before them is
    // filled in at the end.
    const RawBlockParts block(bitmap);
    const int64_t sizeAt = stream.Position();
    out.Int32(0);
    int64_t size = 0;
    ZlibCompress(block.Parts(), [&](std::span<const uint8_t> chunk) {
      size += static_cast<int64_t>(chunk.size());
      CheckedBlockSize(size);
      out.Bytes(chunk.data(), static_cast<int64_t>(chunk.size()));
    });
    const int64_t end = stream.Position();
    stream.SetPosition(sizeAt);
    out.Int32(CheckedBlockSize(size));
    stream.SetPosition(end);
  } else if (format == kLayersRaw) {
    out.Int32(CheckedBlockSize(CalcRAWSize(bitmap)));
    SaveRAWToBufferOrStream(bitmap, nullptr, &stream, true);
  } else {
    WritePng(stream, bitmap);
  }
}

std::string ReadText(FieldReader& in) {
  const int32_t count = in.Int32();
  if (count <= 0) return {};
  in.Require(count);
  std::string text(static_cast<size_t>(count), '\0');
  in.Bytes(text.data(), count);
  return text;
}

// Reads a record into the layer, leaving the fields that `version` does not
// hold as they are. An enumeration byte outside its table leaves that
// property as it was.
void ReadRecord(FieldReader& in, TIVLayer& layer, int32_t version) {
  layer.Visible = in.Bool();
  layer.VisibleBox = in.Bool();
  layer.Transparency = in.Int32();
  if (version >= 7) layer.Opacity = in.Double();
  layer.PosX = in.Int32();
  layer.PosY = in.Int32();
  layer.Cropped = in.Bool();
  layer.Locked = in.Bool();
  layer.Magnify.Enabled = in.Bool();
  layer.Magnify.Rate = in.Double();
  EnumFromByte<iv::TIVMagnifyStyle, 2>(in.Byte(), layer.Magnify.Style);
  if (version >= 3) EnumFromByte<iv::TIVMagnifySource, 2>(in.Byte(), layer.Magnify.Source);
  EnumFromByte<iv::TIVRenderOperation, iv::kRenderOperationCount>(in.Byte(), layer.Operation);
  layer.ResizedWidth = in.Int32();
  layer.ResizedHeight = in.Int32();
  if (version >= 3) {
    EnumFromByte<iv::TResampleFilter, iv::kResampleFilterCount>(in.Byte(), layer.ResampleFilter);
    layer.UseResampleFilter = in.Bool();
    layer.Name = ReadText(in);
    layer.UserData.clear();
    layer.UserDataLen = 0;
    const int32_t userDataLen = in.Int32();
    if (userDataLen > 0) {
      in.Require(userDataLen);
      layer.UserData.resize(static_cast<size_t>(userDataLen));
      in.Bytes(layer.UserData.data(), userDataLen);
    }
    layer.UserDataLen = userDataLen;
    layer.IsMask = in.Bool();
  }
  if (version >= 4) layer.Selectable = in.Bool();
  if (version >= 6) layer.DrawOuter = in.Bool();
}

// Adds a layer for the next record. Making it current carries the selection
// over by the position of the layer read before (the new layer lies at 0, 0);
// a selection that this moves off the picture altogether is dropped at once
// instead of being moved through room made for the whole offset.
void AddLayer(TImageView& view) {
  const TIVLayer& from = view.CurrentLayer();
  const iv::TIVMask& mask = view.SelectionMask();
  const TIVBitmap& picture = *view.IVBitmap();
  if (view.Selected() && (from.PosX >= picture.Width() || from.PosX <= -int64_t{mask.fWidth} ||
                          from.PosY >= picture.Height() || from.PosY <= -int64_t{mask.fHeight}))
    view.DeSelect();
  view.LayersAdd();
}

// The most pixel bytes the picture a PNG file declares in its header can
// take as a bitmap (32 bits a pixel at most); -1 for a file without that
// header or a picture beyond the memory cap.
int64_t PngDeclaredBytes(const QByteArray& file) {
  constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  constexpr int kHeaderEnd = 24;  // signature, chunk length and type, width, height
  if (file.size() < kHeaderEnd || std::memcmp(file.constData(), kSignature, 8) != 0 ||
      std::memcmp(file.constData() + 12, "IHDR", 4) != 0)
    return -1;
  const auto bigEndian = [&](int at) {
    int64_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(file[at + i]);
    return value;
  };
  const int64_t width = bigEndian(16), height = bigEndian(20);
  if (!iv::WithinPictureCap(width, height, 32, false)) return -1;
  return iv::CalcRowLength(static_cast<int32_t>(width), 32, 32) * height;
}

void ReadLayerData(TIVBitmap& bitmap, TStream& stream, int32_t format, const PixelBudget& budget) {
  StreamSource source(stream);
  FieldReader in(source, PictureDamagedMessage());
  if (format == kLayersPng) {
    // A picture file has no size of its own: the decoder takes what it needs,
    // within what its header declares.
    QByteArray file(static_cast<qsizetype>(in.Left()), Qt::Uninitialized);
    in.Bytes(file.data(), file.size());
    const int64_t declared = PngDeclaredBytes(file);
    if (declared < 0 || !budget.Allows(declared)) in.Damaged();
    QImage picture;
    if (!picture.loadFromData(file, "PNG")) in.Damaged();
    bitmap.CopyFromTBitmap(picture);
    return;
  }
  const int32_t size = in.Int32();
  in.Require(size);
  bool held = true;
  if (format == kLayersZlib) {
    std::vector<uint8_t> data(static_cast<size_t>(size));
    in.Bytes(data.data(), size);
    if (!LoadRAWFromZlib(bitmap, data, &held)) in.Damaged();
  } else {
    StreamSource block(stream, size);
    if (!LoadRAW(bitmap, block, &held)) in.Damaged();
  }
  // A picture left out would be lost when the chart is written again.
  if (!held) throw vok::EReadError(vok::PictureNotHeldMessage());
}

}  // namespace

void LayersSaveToStream(TImageView& view, TStream& stream, int32_t compressionFormat) {
  const int32_t format = compressionFormat == 1 ? kLayersPng : compressionFormat;
  if (format != kLayersZlib && format != kLayersRaw && format != kLayersPng)
    throw vok::EWriteError(vok::UnknownPictureFormatMessage(compressionFormat));
  LayerSwitchGuard guard(view);
  FieldWriter out(stream);
  const int count = view.LayersCount();
  out.Bytes(kMagic, sizeof kMagic);
  out.Int32(kVersion);
  out.Int32(format);
  out.Int32(count);
  std::vector<int64_t> slotPositions;
  for (int i = 0; i < count; ++i) {
    WriteRecord(stream, view.GetLayer(i));
    slotPositions.push_back(stream.Position());
    out.Zeros(8);  // filled in once the layer's data block has a place
  }
  for (int i = 0; i < count; ++i) {
    const int64_t dataAt = stream.Position();
    stream.SetPosition(slotPositions[static_cast<size_t>(i)]);
    out.Position(dataAt);
    stream.SetPosition(dataAt);
    view.SetLayersCurrent(i);
    WriteLayerData(stream, *view.IVBitmap(), format);
    stream.Seek(0, SeekOrigin::End);
  }
}

bool LayersLoadFromStream(TImageView& view, TStream& stream, int32_t* layersRead) {
  if (layersRead) *layersRead = 0;
  uint8_t header[kHeaderSize];
  if (stream.Read(header, kHeaderSize) != kHeaderSize)
    throw vok::EReadError(LayersDamagedMessage());
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return false;
  int32_t version = 0, format = 0, count = 0;
  std::memcpy(&version, header + 13, 4);
  std::memcpy(&format, header + 17, 4);
  std::memcpy(&count, header + 21, 4);

  bool result = false;
  if (version > 0) {
    StreamSource source(stream);
    FieldReader in(source, LayersDamagedMessage());
    if (count > 0) {
      in.Require(int64_t{count} * MinRecordSize(version));
      if (format != kLayersZlib && format != kLayersRaw && format != kLayersPng)
        throw vok::EReadError(vok::UnreadableFormatMessage());
    }
    for (int i = view.LayersCount() - 1; i >= 1; --i) view.LayersRemove(i);
    view.SetLayersCurrent(0);
    PixelBudget budget(stream.Size(), format);
    for (int32_t i = 0; i < count; ++i) {
      if (i > 0) {
        budget.Take(view.IVBitmap()->ImageSize());
        AddLayer(view);
      }
      TIVLayer& layer = view.CurrentLayer();
      ReadRecord(in, layer, version);
      layer.ClientAreaBox = {};
      const uint32_t low = static_cast<uint32_t>(in.Int32());
      const int32_t high = in.Int32();
      const int64_t dataAt = int64_t{high} * 4294967296LL + low;
      const int64_t resumeAt = stream.Position();
      if (dataAt < 0 || dataAt > stream.Size()) in.Damaged();
      stream.SetPosition(dataAt);
      ReadLayerData(*view.IVBitmap(), stream, format, budget);
      budget.Take(view.IVBitmap()->ImageSize());
      stream.SetPosition(resumeAt);
      if (layersRead) *layersRead = i + 1;
    }
    result = true;
  }
  view.Update();
  return result;
}

std::string_view LayersSignature() { return {kMagic, sizeof kMagic}; }

bool CheckLayersStreamHeader(TStream& stream) {
  const int64_t start = stream.Position();
  uint8_t header[kHeaderSize];
  const bool complete = stream.Read(header, kHeaderSize) == kHeaderSize;
  stream.SetPosition(start);
  if (!complete || std::memcmp(header, kMagic, sizeof kMagic) != 0) return false;
  int32_t version = 0;
  std::memcpy(&version, header + 13, 4);
  return version > 0;
}

void WriteAnsiStringWithLength(TStream& stream, const std::string& text) {
  FieldWriter out(stream);
  const int32_t count = CheckedBlockSize(static_cast<int64_t>(text.size()));
  out.Int32(count);
  out.Bytes(text.data(), count);
}

void ReadAnsiStringWithLength(TStream& stream, std::string& text) {
  StreamSource source(stream);
  FieldReader in(source, LayersDamagedMessage());
  text = ReadText(in);
}

}  // namespace vs
