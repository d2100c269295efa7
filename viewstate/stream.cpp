/*
 * Shared TStream helpers plus two streams: one over a growable vector and one over a POSIX file
 * descriptor. Read and Write may move fewer bytes than asked, and ReadBuffer and WriteBuffer turn
 * any shortfall into EReadError or EWriteError. The memory stream keeps its own position and grows
 * its vector on writes. The file stream leaves the position to the kernel and loops over partial
 * reads and writes.
 */
#include "stream.h"

#include "support/errors.h"
#include "support/file_read_open.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vs {

int64_t TStream::Remaining() {
  const int64_t position = Position();
  const int64_t size = Size();
  // A position past the end gives 0, not a negative count; either stream's Seek can put it there.
  return position < size ? size - position : 0;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  // A count of 0 or less returns at once, so empty fields never touch the stream.
  if (count <= 0) return;
  if (Read(buffer, count) != count) throw vok::EReadError(vok::StreamReadErrorMessage());
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count <= 0) return;
  if (Write(buffer, count) != count) throw vok::EWriteError(vok::StreamWriteErrorMessage());
}

// ---- TMemoryStream ----------------------------------------------------------

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  const int64_t size = Size();
  if (count <= 0 || fPosition >= size) return 0;
  // Only what lies before the end is copied; e.g. size 10, position 8, count 5 copies 2 bytes and
  // returns 2.
  const int64_t n = std::min(count, size - fPosition);
  std::memcpy(buffer, fData.data() + fPosition, static_cast<size_t>(n));
  fPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // A write from beyond the end grows the vector, and resize zero-fills any gap; e.g. size 4,
  // position 6, count 2 leaves size 8 with bytes 4 and 5 zero.
  const int64_t end = fPosition + count;
  if (end > Size()) fData.resize(static_cast<size_t>(end));
  std::memcpy(fData.data() + fPosition, buffer, static_cast<size_t>(count));
  fPosition = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t base = 0;
  if (origin == SeekOrigin::Current) base = fPosition;
  if (origin == SeekOrigin::End) base = Size();
  // Negative targets clamp to 0; targets past the end are kept, for a later Write to fill.
  fPosition = std::max<int64_t>(0, base + offset);
  return fPosition;
}

void TMemoryStream::SetSize(int64_t size) {
  fData.resize(static_cast<size_t>(std::max<int64_t>(0, size)));
  // Shrinking pulls a position beyond the new end back onto it.
  fPosition = std::min(fPosition, Size());
}

// ---- TFileStream ------------------------------------------------------------

TFileStream::TFileStream(const QString& fileName, Mode mode) : fFileName(fileName) {
  if (mode == Mode::Create) {
    const QByteArray path = fileName.toLocal8Bit();
    fHandle = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fHandle < 0) throw vok::EFCreateError(vok::CannotCreateFileMessage(fileName, errno));
  } else {
    fHandle = vok::OpenForReadingOrThrow(fileName);
  }
}

TFileStream::TFileStream(int handle, const QString& fileName)
    : fHandle(handle), fFileName(fileName) {}

TFileStream::~TFileStream() {
  if (fHandle >= 0) ::close(fHandle);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (done < count) {
    const ssize_t n = ::read(fHandle, bytes + done, static_cast<size_t>(count - done));
    // Interrupted calls are retried; an error or end of file ends the loop, returning the bytes
    // moved so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (done < count) {
    const ssize_t n = ::write(fHandle, bytes + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
  int whence = SEEK_SET;
  if (origin == SeekOrigin::Current) whence = SEEK_CUR;
  if (origin == SeekOrigin::End) whence = SEEK_END;
  const off_t result = ::lseek(fHandle, static_cast<off_t>(offset), whence);
  // A failing lseek throws EReadError, on writing streams too.
  if (result < 0) throw vok::EReadError(vok::StreamSeekErrorMessage());
  return result;
}

int64_t TFileStream::Size() {
  struct stat info {};
  // A failing fstat reports size 0.
  if (::fstat(fHandle, &info) != 0) return 0;
  return info.st_size;
}

void TFileStream::SetSize(int64_t size) {
  if (::ftruncate(fHandle, static_cast<off_t>(size)) != 0)
    throw vok::EWriteError(vok::StreamWriteErrorMessage());
}

void TFileStream::Flush() {
  if (::fsync(fHandle) != 0) throw vok::EWriteError(vok::StreamWriteErrorMessage());
}

void TFileStream::Close() {
  if (fHandle < 0) return;
  const int result = ::close(fHandle);
  // The handle is cleared before the check, so the destructor never closes it a second time after
  // a throw.
  fHandle = -1;
  if (result != 0) throw vok::EWriteError(vok::StreamWriteErrorMessage());
}

}  // namespace vs
