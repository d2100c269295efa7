#pragma once
// TStream: a seekable byte stream, over memory or an open file. Read and
// Write report the bytes moved; ReadBuffer and WriteBuffer move exactly the
// count asked for or throw (EReadError "Stream read error", EWriteError
// "Stream write error").

#include <cstdint>
#include <vector>

#include <QString>

namespace vs {

enum class SeekOrigin { Begin, Current, End };

class TStream {
 public:
  virtual ~TStream() = default;
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
  virtual int64_t Size() = 0;
  virtual void SetSize(int64_t size) = 0;

  int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(int64_t position) { Seek(position, SeekOrigin::Begin); }
  // Bytes between the position and the end (0 when beyond the end).
  int64_t Remaining();
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
};

// A growable stream in memory.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : fData(std::move(bytes)) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(fData.size()); }
  void SetSize(int64_t size) override;
  const std::vector<uint8_t>& Data() const { return fData; }
  std::vector<uint8_t>& Data() { return fData; }

 private:
  std::vector<uint8_t> fData;
  int64_t fPosition = 0;
};

// A stream over an open file descriptor, which it closes when destroyed.
class TFileStream : public TStream {
 public:
  enum class Mode { OpenRead, Create };
  // Create: a new file, replacing any file of that name (EFCreateError on
  // failure). OpenRead: an existing regular file, read only, opened without
  // waiting on it (EFOpenError; a FIFO, socket or device is refused).
  TFileStream(const QString& fileName, Mode mode);
  // A file already open under `handle` (not -1), which the stream takes
  // over; `fileName` names it in messages.
  TFileStream(int handle, const QString& fileName);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override;
  void SetSize(int64_t size) override;
  // Flushes written data to the disk (EWriteError on failure).
  void Flush();
  // Closes the file, reporting a failing close as EWriteError.
  void Close();

 private:
  int fHandle = -1;
  QString fFileName;
};

}  // namespace vs
