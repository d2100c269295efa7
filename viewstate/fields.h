#pragma once
// Little-endian fields of the view state stream. Every write goes through
// TStream::WriteBuffer, so a stream that cannot take the bytes (a full disk)
// raises a write error instead of leaving a short file unnoticed.
// Every read must deliver all of its bytes; a source that ends early raises
// the reader's own message about damaged data.

#include "stream.h"
#include "support/messages.h"

#include <QString>

#include <bit>
#include <cstdint>

namespace vs {

static_assert(std::endian::native == std::endian::little,
              "the view state stream is little-endian and written from memory as it is");

// Messages for data that cannot be read back.
using vok::EndsBeforePictureMessage;
using vok::LayersDamagedMessage;
using vok::PictureDamagedMessage;
using vok::SelectionDamagedMessage;
using vok::ViewStateDamagedMessage;

// A source of bytes that readers pull from: a stream, a block of memory or
// a zlib decompressor.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Moves up to `count` bytes into `buffer`; 0 only at the end of the data.
  virtual int64_t ReadSome(void* buffer, int64_t count) = 0;
  // The most bytes that can still come, for checking counts before memory
  // is sized from them.
  virtual int64_t Bound() = 0;
};

// The bytes of a stream from its position on, at most `limit` of them
// (-1: up to the stream's end).
class StreamSource : public ByteSource {
 public:
  explicit StreamSource(TStream& stream, int64_t limit = -1);
  int64_t ReadSome(void* buffer, int64_t count) override;
  int64_t Bound() override;

 private:
  TStream& fStream;
  int64_t fLimit;
};

// A block of memory.
class SpanSource : public ByteSource {
 public:
  SpanSource(const uint8_t* data, int64_t size) : fData(data), fLeft(size) {}
  int64_t ReadSome(void* buffer, int64_t count) override;
  int64_t Bound() override { return fLeft; }

 private:
  const uint8_t* fData;
  int64_t fLeft;
};

class FieldReader {
 public:
  FieldReader(ByteSource& source, QString damagedMessage)
      : fSource(source), fDamaged(std::move(damagedMessage)) {}

  // Exactly `count` bytes, else the damage message is raised.
  void Bytes(void* buffer, int64_t count);
  // Up to `count` bytes; the number moved.
  int64_t Some(void* buffer, int64_t count);
  int32_t Int32() { return Value<int32_t>(); }
  uint16_t UInt16() { return Value<uint16_t>(); }
  uint8_t Byte() { return Value<uint8_t>(); }
  double Double() { return Value<double>(); }
  bool Bool() { return Byte() != 0; }
  // The most bytes that can still come.
  int64_t Left() { return fSource.Bound(); }
  // Raises the damage message unless `count` bytes (0 or more) can still come.
  void Require(int64_t count);
  [[noreturn]] void Damaged() const;

 private:
  template <class T>
  T Value() {
    T value;
    Bytes(&value, sizeof value);
    return value;
  }

  ByteSource& fSource;
  QString fDamaged;
};

class FieldWriter {
 public:
  explicit FieldWriter(TStream& stream) : fStream(stream) {}
  void Bytes(const void* data, int64_t count) { fStream.WriteBuffer(data, count); }
  // `count` zero bytes.
  void Zeros(int64_t count);
  void Int32(int32_t value) { Value(value); }
  void UInt16(uint16_t value) { Value(value); }
  void Byte(uint8_t value) { Value(value); }
  void Double(double value) { Value(value); }
  void Bool(bool value) { Byte(value ? 1 : 0); }
  template <class E>
  void Enum(E value) {
    Byte(static_cast<uint8_t>(value));
  }
  // A 64-bit stream position as its low and then its high 32 bits.
  void Position(int64_t position);

 private:
  template <class T>
  void Value(T value) {
    fStream.WriteBuffer(&value, sizeof value);
  }

  TStream& fStream;
};

// The enumeration of `ordinal` when it lies within the first `count` values.
template <class E, int Count>
bool EnumFromByte(uint8_t ordinal, E& value) {
  if (ordinal >= Count) return false;
  value = static_cast<E>(ordinal);
  return true;
}

}  // namespace vs
