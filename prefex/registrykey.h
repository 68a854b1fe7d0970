#pragma once
// The library's one registry-key object, shared by every CPrefex: it opens a
// key of the current user's store, does value operations on it and closes it.
// Every operation goes to the file; nothing is cached between operations.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CRegistryKey {
 public:
  static CRegistryKey& Instance();

  // Callers hold this for a whole open-operate-close sequence.
  std::mutex& Mutex() { return mutex_; }

  bool Open(const std::string& subkey);
  bool Create(const std::string& subkey);
  void Close();

  bool ValueExists(const std::string& name);
  bool ReadDword(const std::string& name, uint32_t* value);
  bool WriteDword(const std::string& name, uint32_t value);
  // Reads a value of at most `bufferSize` bytes as text up to its first 0x00.
  bool ReadText(const std::string& name, size_t bufferSize, std::string* text);
  // Writes a REG_SZ value.
  bool WriteText(const std::string& name, const std::string& text);
  // Reads a value of at most `bufferSize` bytes, whatever its type.
  bool ReadBytes(const std::string& name, size_t bufferSize, std::vector<uint8_t>* data);
  bool WriteBytes(const std::string& name, const std::vector<uint8_t>& data);

  long Status() const { return status_; }
  uint32_t LastType() const { return type_; }
  uint32_t LastSize() const { return size_; }

 private:
  CRegistryKey() = default;
  bool Query(const std::string& name, size_t bufferSize, std::vector<uint8_t>* data);
  bool Store(const std::string& name, uint32_t type, const std::vector<uint8_t>& data);

  // Windows-style status codes, kept for diagnostics.
  static constexpr long kSuccess = 0;
  static constexpr long kFileNotFound = 2;
  static constexpr long kAccessDenied = 5;
  static constexpr long kInvalidHandle = 6;
  static constexpr long kMoreData = 234;

  long status_ = kSuccess;
  uint32_t type_ = 0;
  uint32_t size_ = 0;
  bool open_ = false;
  std::string subkey_;
  std::mutex mutex_;
};
