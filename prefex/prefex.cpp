/*
 * Keeps the player's settings in two registry keys. Under the settings key, texts are stored
 * shifted byte by byte, numbers and flags as dwords, and the schedule as raw bytes. The install
 * path is stored as plain text under the install key. Each accessor opens its key for one
 * operation under the registry's mutex, and result_ holds the outcome of the last operation. The
 * constructor creates the settings key and seeds its first values.
 */
#include "prefex.h"

#include <cstring>
#include <vector>

#include "registrykey.h"

namespace {

constexpr char kSettingsKey[] = "Control Panel\\Daltrex";
constexpr char kInstallKey[] = "Software\\Morvane Tobri";
// Every text value is read through a buffer of this size.
constexpr size_t kTextBuffer = 200;

// Opens the settings key for one operation and closes it afterwards.
class CKeySession {
 public:
  // Members initialise in declaration order, so the mutex is held before Open, and the
  // destructor's Close runs before the lock is released.
  explicit CKeySession(const char* subkey)
      : key_(CRegistryKey::Instance()), lock_(key_.Mutex()), open_(key_.Open(subkey)) {}
  ~CKeySession() { key_.Close(); }
  bool Open() const { return open_; }
  CRegistryKey* operator->() { return &key_; }

 private:
  CRegistryKey& key_;
  std::lock_guard<std::mutex> lock_;
  bool open_;
};

}  // namespace

int nPrefex = 0;

int fnPrefex() { return 42; }

CPrefex::CPrefex() {
  CRegistryKey& key = CRegistryKey::Instance();
  std::lock_guard<std::mutex> lock(key.Mutex());
  // An existing key is reused and values already present are left alone; missing text values get
  // one zero byte and missing numbers get 0.
  if (!key.Open(kSettingsKey) && !key.Create(kSettingsKey)) return;
  for (const char* name : {"Value00", "Value01", "Value02"})
    if (!key.ValueExists(name)) key.WriteBytes(name, {0});
  for (const char* name : {"Value03", "Value04", "Value05", "Value06"})
    if (!key.ValueExists(name)) key.WriteDword(name, 0);
  key.Close();
}

// Copies only result_, the one piece of per-object state.
CPrefex& CPrefex::operator=(const CPrefex& other) {
  result_ = other.result_;
  return *this;
}

// Shifts byte i by i + offset, up when encode is nonzero and down otherwise; with offset 3, "AB"
// becomes 'A'+3 then 'B'+4. It stops at source's terminator and writes none, so target must
// already end in zeros.
void CPrefex::MakeCode(const char* source, char* target, int encode, int offset) {
  size_t n = std::strlen(source);
  for (size_t i = 0; i < n; ++i) {
    int shift = static_cast<int>(i) + offset;
    unsigned char c = static_cast<unsigned char>(source[i]);
    target[i] = static_cast<char>(encode ? c + shift : c - shift);
  }
}

int CPrefex::GetText(const char* name, int offset, std::string* out) {
  CKeySession key(kSettingsKey);
  if (!key.Open()) return 0;
  std::string stored;
  result_ = key->ReadText(name, kTextBuffer, &stored);
  // An empty stored value leaves out unchanged while still returning success.
  if (result_ && !stored.empty()) {
    std::vector<char> clear(stored.size() + 1, 0);
    MakeCode(stored.c_str(), clear.data(), 0, offset);
    out->assign(clear.data(), stored.size());
  }
  return result_;
}

// Longer texts do not fit the scrambling buffers; a text with an embedded
// 0x00 or one that scrambles to a 0x00 would be stored cut short. Both are
// refused so the stored value is never a wrong one.
bool CPrefex::Encode(const std::string& text, int offset, size_t limit, std::vector<char>* coded) {
  if (text.size() > limit || text.find('\0') != std::string::npos) return false;
  // Filling with limit + 1 zeros leaves a terminator after even a full-length text.
  coded->assign(limit + 1, 0);
  MakeCode(text.c_str(), coded->data(), 1, offset);
  // A byte that shifts to exactly 256 wraps to 0x00, for example 0xFE at position 0 with offset 2;
  // strlen then falls short and the text is refused.
  return std::strlen(coded->data()) == text.size();
}

int CPrefex::CanStoreSkin(const std::string& skin) {
  std::vector<char> coded;
  return Encode(skin, kSkinOffset, kMaxSkinLength, &coded) ? 1 : 0;
}

int CPrefex::SetText(const char* name, int offset, size_t limit, const std::string& text) {
  std::vector<char> coded;
  if (!Encode(text, offset, limit, &coded)) return 0;
  // The settings key is only opened here, never created, so this fails if the constructor could
  // not create it.
  CKeySession key(kSettingsKey);
  if (!key.Open()) return 0;
  // Stores the shifted bytes plus the terminating zero, text.size() + 1 bytes in all.
  std::vector<uint8_t> data(coded.begin(), coded.begin() + static_cast<long>(text.size() + 1));
  return result_ = key->WriteBytes(name, data);
}

int CPrefex::GetNumber(const char* name, uint32_t* out) {
  CKeySession key(kSettingsKey);
  if (!key.Open()) return 0;
  uint32_t value = 0;
  result_ = key->ReadDword(name, &value);
  if (result_) *out = value;
  return result_;
}

int CPrefex::SetNumber(const char* name, uint32_t value) {
  CKeySession key(kSettingsKey);
  if (!key.Open()) return 0;
  return result_ = key->WriteDword(name, value);
}

int CPrefex::GetFlag(const char* name, int* out) {
  uint32_t value = 0;
  if (!GetNumber(name, &value)) return 0;
  *out = static_cast<int>(value);
  return result_;
}

int CPrefex::GetSkin(std::string* skin) { return GetText("Value00", kSkinOffset, skin); }
int CPrefex::GetID(std::string* id) { return GetText("Value01", kIdOffset, id); }
int CPrefex::GetPW(std::string* password) { return GetText("Value02", kPasswordOffset, password); }
int CPrefex::SetSkin(const std::string& skin) { return SetText("Value00", kSkinOffset, kMaxSkinLength, skin); }
int CPrefex::SetID(const std::string& id) { return SetText("Value01", kIdOffset, kMaxIdLength, id); }
int CPrefex::SetPW(const std::string& password) {
  return SetText("Value02", kPasswordOffset, kMaxPasswordLength, password);
}

int CPrefex::GetVolume(uint32_t* volume) { return GetNumber("Value03", volume); }
// The constructor does not seed Value07 and Value08, nor Value09 and Value10.
int CPrefex::GetPosX(uint32_t* x) { return GetNumber("Value07", x); }
int CPrefex::GetPosY(uint32_t* y) { return GetNumber("Value08", y); }
int CPrefex::SetVolume(uint32_t volume) { return SetNumber("Value03", volume); }
int CPrefex::SetPosX(uint32_t x) { return SetNumber("Value07", x); }
int CPrefex::SetPosY(uint32_t y) { return SetNumber("Value08", y); }

int CPrefex::GetOptionMini(int* on) { return GetFlag("Value04", on); }
int CPrefex::GetOptionAutoLogin(int* on) { return GetFlag("Value05", on); }
int CPrefex::GetOptionTopMost(int* on) { return GetFlag("Value06", on); }
int CPrefex::GetOptionSchedule(int* on) { return GetFlag("Value09", on); }
int CPrefex::SetOptionMini(int on) { return SetNumber("Value04", static_cast<uint32_t>(on)); }
int CPrefex::SetOptionAutoLogin(int on) { return SetNumber("Value05", static_cast<uint32_t>(on)); }
int CPrefex::SetOptionTopMost(int on) { return SetNumber("Value06", static_cast<uint32_t>(on)); }
int CPrefex::SetOptionSchedule(int on) { return SetNumber("Value09", static_cast<uint32_t>(on)); }

int CPrefex::GetSchedule(unsigned char* buffer, int length) {
  // A null buffer, or a length outside 0..kMaxScheduleLength, fails before the key is touched.
  if (!buffer || length < 0 || length > kMaxScheduleLength) return 0;
  CKeySession key(kSettingsKey);
  if (!key.Open()) return 0;
  std::vector<uint8_t> data;
  result_ = key->ReadBytes("Value10", static_cast<size_t>(length), &data);
  if (result_) std::memcpy(buffer, data.data(), data.size());
  return result_;
}

int CPrefex::SetSchedule(const unsigned char* buffer, int length) {
  // A null buffer passes only with length 0, which stores an empty value.
  if (length < 0 || length > kMaxScheduleLength || (!buffer && length > 0)) return 0;
  CKeySession key(kSettingsKey);
  if (!key.Open()) return 0;
  return result_ = key->WriteBytes("Value10", std::vector<uint8_t>(buffer, buffer + length));
}

int CPrefex::GetInstalledDir(std::string* dir) {
  CKeySession key(kInstallKey);
  if (!key.Open()) return 0;
  std::string path;
  // An empty path counts as failure, so dir is only ever set to a non-empty one.
  result_ = key->ReadText("Path", kTextBuffer, &path) && !path.empty();
  if (result_) *dir = path;
  return result_;
}

int CPrefex::SetInstalledDir(const std::string& dir) {
  // Paths of kTextBuffer characters or more are refused, matching the buffer GetInstalledDir reads
  // through; the longest accepted is 199.
  if (dir.empty() || dir.size() >= kTextBuffer) return result_ = 0;
  CRegistryKey& key = CRegistryKey::Instance();
  std::lock_guard<std::mutex> lock(key.Mutex());
  // The install key is created when it is missing, unlike the settings accessors.
  result_ = (key.Open(kInstallKey) || key.Create(kInstallKey)) && key.WriteText("Path", dir);
  key.Close();
  return result_;
}
