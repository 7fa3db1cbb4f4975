// Crash-safe whole-file writes: a temporary file beside the target, synced, then renamed over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vdj {

// Writes a new version of `path`. Nothing replaces the old file until Commit()
// has written, synced and renamed the temporary file; a writer dropped without
// Commit() removes its temporary file and leaves the old file untouched.
class SafeFileWriter {
 public:
  // `tempPath` defaults to the target's name + ".vdjtmp" in the same folder.
  explicit SafeFileWriter(std::string path, std::string tempPath = {});
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // False (with error()) when the temporary file cannot be created.
  bool Open();
  bool Write(const void* data, std::size_t size);
  // Sync and rename over the target. After a failure the old file is intact.
  // `beforeRename` runs once the temporary file is safe on disk; returning false
  // (with a reason in its argument) abandons the save.
  bool Commit(const std::function<bool(std::string&)>& beforeRename = nullptr);

  const std::string& error() const { return error_; }
  const std::string& tempPath() const { return temp_; }

 private:
  bool Fail(const std::string& what, int err);
  bool FlushBuffer();

  std::string path_;
  std::string temp_;
  std::string error_;
  int fd_ = -1;
  bool created_ = false;
  bool failed_ = false;
  bool committed_ = false;
  std::vector<std::uint8_t> buffer_;
};

// One-shot form of SafeFileWriter; `error` (when given) says why it failed.
bool WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// Reads the whole of an open file (which it closes), refusing all but a regular file of at most
// `limit` bytes; `shown` names it in the error.
bool ReadOpenedFile(int fd, const std::string& shown, std::vector<std::uint8_t>& out, std::size_t limit,
                    std::string* error = nullptr);
// Reads a whole file of at most `limit` bytes. False for a missing, unreadable or larger file.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::size_t limit,
                   std::string* error = nullptr);

// Syncs the folder that holds `path` so a rename in it survives a power cut. Best effort.
void SyncParentFolder(const std::string& path);

// Test hook: simulates a failure at one point of every SafeFileWriter in this process.
enum class SaveFault {
  None,
  Write,          // the disk fills up while the temporary file is written
  BeforeRename,   // the process dies after the temporary file is complete
};
void SetSaveFaultForTesting(SaveFault fault);

}  // namespace vdj
