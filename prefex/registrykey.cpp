/*
 * Implements the shared key object over the settings store. Open or Create records a subkey and an
 * open flag; each value operation then reads the whole store through CRegStore, or updates it for
 * writes. Every operation sets status_ to a Windows-style code, and queries also record the
 * value's type and size, even when they fail for lack of room. The typed readers and writers all
 * go through Query and Store, so they share its open check and error codes.
 */
#include "registrykey.h"

#include <algorithm>

#include "regstore.h"

// A function-local static, built once on first use and shared by every caller in the process.
CRegistryKey& CRegistryKey::Instance() {
  static CRegistryKey key;
  return key;
}

bool CRegistryKey::Open(const std::string& subkey) {
  subkey_ = subkey;
  CRegDocument doc;
  // A file that reads but does not parse still counts as readable, so its understood keys are
  // found.
  if (!CRegStore::Read(&doc))
    status_ = kAccessDenied;
  else
    status_ = doc.HasKey(subkey) ? kSuccess : kFileNotFound;
  open_ = status_ == kSuccess;
  return open_;
}

bool CRegistryKey::Create(const std::string& subkey) {
  subkey_ = subkey;
  bool ok = CRegStore::Update([&](CRegDocument& doc) {
    // Returning false makes Update write nothing and report false, hence the read below.
    if (doc.HasKey(subkey)) return false;  // nothing to write
    doc.CreateKey(subkey);
    return true;
  });
  if (!ok) {
    // Either it already existed or the store is not writable.
    CRegDocument doc;
    ok = CRegStore::Read(&doc) && doc.HasKey(subkey);
  }
  status_ = ok ? kSuccess : kAccessDenied;
  open_ = ok;
  return ok;
}

// Only the flag is cleared; value operations then fail with kInvalidHandle until the next Open or
// Create.
void CRegistryKey::Close() { open_ = false; }

bool CRegistryKey::Query(const std::string& name, size_t bufferSize, std::vector<uint8_t>* data) {
  if (!open_) {
    status_ = kInvalidHandle;
    return false;
  }
  CRegDocument doc;
  if (!CRegStore::Read(&doc)) {
    status_ = kAccessDenied;
    return false;
  }
  const TRegValue* value = doc.Find(subkey_, name);
  if (!value) {
    status_ = kFileNotFound;
    return false;
  }
  // Type and size are recorded before the size check, so after kMoreData LastSize gives the buffer
  // needed; ReadDword on an 8-byte value fails with LastSize 8.
  type_ = value->type;
  size_ = static_cast<uint32_t>(value->data.size());
  if (value->data.size() > bufferSize) {
    status_ = kMoreData;
    return false;
  }
  *data = value->data;
  status_ = kSuccess;
  return true;
}

bool CRegistryKey::Store(const std::string& name, uint32_t type, const std::vector<uint8_t>& data) {
  if (!open_) {
    status_ = kInvalidHandle;
    return false;
  }
  const std::string key = subkey_;
  bool ok = CRegStore::Update([&](CRegDocument& doc) {
    // Set adds the key again if it was removed from the file since Open.
    doc.Set(key, name, TRegValue{type, data});
    return true;
  });
  status_ = ok ? kSuccess : kAccessDenied;
  type_ = type;
  size_ = static_cast<uint32_t>(data.size());
  return ok;
}

bool CRegistryKey::ValueExists(const std::string& name) {
  std::vector<uint8_t> ignored;
  // With SIZE_MAX no value is too large, so only a missing value, a closed key or an unreadable
  // store gives false.
  return Query(name, SIZE_MAX, &ignored);
}

bool CRegistryKey::ReadDword(const std::string& name, uint32_t* value) {
  std::vector<uint8_t> data;
  if (!Query(name, 4, &data)) return false;
  // A value shorter than four bytes is not a number of ours.
  if (data.size() != 4) {
    status_ = kFileNotFound;
    return false;
  }
  *value = data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t(data[3]) << 24);
  return true;
}

bool CRegistryKey::WriteDword(const std::string& name, uint32_t value) {
  return Store(name, CRegDocument::kRegDword,
               {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
}

bool CRegistryKey::ReadText(const std::string& name, size_t bufferSize, std::string* text) {
  std::vector<uint8_t> data;
  if (!Query(name, bufferSize, &data)) return false;
  // bufferSize counts the terminator; data with no 0x00 is taken whole.
  auto end = std::find(data.begin(), data.end(), uint8_t(0));
  text->assign(data.begin(), end);
  return true;
}

bool CRegistryKey::WriteText(const std::string& name, const std::string& text) {
  std::vector<uint8_t> data(text.begin(), text.end());
  // The terminator is stored with the text, as ParseData adds it to a quoted string.
  data.push_back(0);
  return Store(name, CRegDocument::kRegSz, data);
}

bool CRegistryKey::ReadBytes(const std::string& name, size_t bufferSize, std::vector<uint8_t>* data) {
  return Query(name, bufferSize, data);
}

bool CRegistryKey::WriteBytes(const std::string& name, const std::vector<uint8_t>& data) {
  return Store(name, CRegDocument::kRegBinary, data);
}
