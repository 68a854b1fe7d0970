#pragma once
// Prefex: the player's settings and the member's credentials, kept in the
// current user's registry store. Every method opens the key, does one value
// operation, closes the key and returns nonzero on success; a getter that
// fails leaves its out argument unchanged so callers can apply their default.

#include <cstdint>
#include <string>
#include <vector>

#if defined(PREFEX_BUILDING)
#define PREFEX_API __attribute__((visibility("default")))
#else
#define PREFEX_API
#endif

class PREFEX_API CPrefex {
 public:
  // Makes sure the settings key and its default values exist.
  CPrefex();
  CPrefex& operator=(const CPrefex& other);

  int GetSkin(std::string* skin);
  int GetID(std::string* id);
  int GetPW(std::string* password);
  int SetSkin(const std::string& skin);
  int SetID(const std::string& id);
  int SetPW(const std::string& password);
  // Whether SetSkin would store `skin` as it is: nonzero unless the name is
  // too long or would be stored cut short. Touches no stored value.
  int CanStoreSkin(const std::string& skin);

  int GetVolume(uint32_t* volume);
  int GetPosX(uint32_t* x);
  int GetPosY(uint32_t* y);
  int SetVolume(uint32_t volume);
  int SetPosX(uint32_t x);
  int SetPosY(uint32_t y);

  int GetOptionMini(int* on);
  int GetOptionAutoLogin(int* on);
  int GetOptionTopMost(int* on);
  int GetOptionSchedule(int* on);
  int SetOptionMini(int on);
  int SetOptionAutoLogin(int on);
  int SetOptionTopMost(int on);
  int SetOptionSchedule(int on);

  // The schedule record; `length` may not exceed kMaxScheduleLength.
  int GetSchedule(unsigned char* buffer, int length);
  int SetSchedule(const unsigned char* buffer, int length);

  // The folder the player was installed in; 0 when missing or empty.
  int GetInstalledDir(std::string* dir);
  // Records it; 0 for an empty folder or one too long to be read back.
  int SetInstalledDir(const std::string& dir);

  static constexpr size_t kMaxIdLength = 12;
  static constexpr size_t kMaxPasswordLength = 20;
  // The scrambling buffer would take 256 bytes, but every text is read back
  // through a 200-byte buffer: a longer name could be stored but never read.
  static constexpr size_t kMaxSkinLength = 199;
  static constexpr int kMaxScheduleLength = 256;

  // Scrambling offsets of the three stored texts. With these, no printable
  // ASCII ID or password scrambles to a 0x00 byte, nor a skin name of up to
  // 161 characters; a text that would is refused rather than cut short.
  static constexpr int kSkinOffset = 225;
  static constexpr int kIdOffset = 230;
  static constexpr int kPasswordOffset = 240;

 protected:
  // target[i] = source[i] +/- (i + offset), modulo 256, for each byte of
  // source before its first 0x00. Writes no terminator.
  void MakeCode(const char* source, char* target, int encode, int offset);

 private:
  int GetText(const char* name, int offset, std::string* out);
  int SetText(const char* name, int offset, size_t limit, const std::string& text);
  // The scrambled text, or false when it cannot be stored as it is.
  bool Encode(const std::string& text, int offset, size_t limit, std::vector<char>* coded);
  int GetNumber(const char* name, uint32_t* out);
  int SetNumber(const char* name, uint32_t value);
  int GetFlag(const char* name, int* out);

  int result_ = 0;
};

PREFEX_API int fnPrefex();
extern PREFEX_API int nPrefex;
