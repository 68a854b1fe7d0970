/*
 * Turns registry-export text into a list of lines, each tagged with what it holds, and back again.
 * Parse splits the text into logical lines, joining continued hex lists, and classifies each line
 * with ReadLine while carrying the current section forward. Every line keeps its original bytes,
 * so Serialize reproduces the lines it was given. Lookups search from the end, so a later
 * duplicate of a key or value wins. Set rewrites that line's text from the typed value, or inserts
 * a new line at the end of the key's last section, creating the section first when there is none.
 */
#include "regdocument.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Compared exactly, case included; any other spelling of the header line is not understood.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
// Stripped from section headers without regard to case, and written in front of every header
// CreateKey adds.
constexpr std::string_view kRoot = "HKEY_CURRENT_USER\\";

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  return true;
}

// Also drops a trailing '\r', so lines with CRLF ends read the same; the raw text of a line keeps
// it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// -1 for anything but a hex digit of either case; every caller treats that as a parse failure.
int HexNibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Bytes that no settings text holds: control characters other than tab and
// line ends. A file with any of them is binary, not a hand-edited text.
bool HoldsBinary(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && c != '\t' && c != '\r' && c != '\n') || b == 0x7f;
  });
}

// complete is false only for the final entry, when the text ended inside a continued hex list.
struct TRawLine {
  std::string text;     // the bytes as read, line ends within it included
  std::string logical;  // trimmed, continuations joined
  bool complete = true;
};

// Splits into logical lines: a hex list may continue over several physical
// lines, each but the last ending in a backslash. A text that ends while a
// list still continues was cut short there.
std::vector<TRawLine> SplitLines(std::string_view text) {
  std::vector<TRawLine> lines;
  TRawLine current;
  bool continued = false;
  // A text ending in '\n' yields no empty last line, and Serialize adds that '\n' back; a text
  // without one gains it on a rewrite.
  for (size_t pos = 0; pos < text.size();) {
    size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view physical = text.substr(pos, end - pos);
    // The line end between physical lines is kept in text, so Serialize restores the original
    // layout.
    if (continued) current.text.push_back('\n');
    current.text.append(physical);
    current.logical.append(Trim(physical));
    // Only a line holding =hex can continue; a backslash at the end of any other line is taken as
    // it stands.
    continued =
        !current.logical.empty() && current.logical.back() == '\\' && current.logical.find("=hex") != std::string::npos;
    if (continued) {
      // The backslash is dropped from the logical line, so "hex:d5,\" followed by "  00" joins to
      // "hex:d5,00".
      current.logical.pop_back();
    } else {
      lines.push_back(std::move(current));
      current = {};
    }
    pos = end + 1;
  }
  if (continued) {
    current.complete = false;
    lines.push_back(std::move(current));
  }
  return lines;
}

// Reads a quoted string starting at s[0] == '"'; handles \\ and \" escapes.
bool ReadQuoted(std::string_view s, size_t* consumed, std::string* out) {
  if (s.empty() || s[0] != '"') return false;
  out->clear();
  // On success consumed is one past the closing quote; any other escape, a lone trailing backslash
  // or a missing closing quote fails.
  for (size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\\') {
      if (i + 1 >= s.size()) return false;
      char n = s[++i];
      if (n != '\\' && n != '"') return false;
      out->push_back(n);
    } else if (c == '"') {
      *consumed = i + 1;
      return true;
    } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
      return false;  // control bytes are written as hex(1), never quoted
    } else {
      out->push_back(c);
    }
  }
  return false;
}

bool ParseHexList(std::string_view s, std::vector<uint8_t>* out) {
  out->clear();
  s = Trim(s);
  // An empty list is valid: "hex:" is a value with no bytes.
  if (s.empty()) return true;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t comma = s.find(',', pos);
    std::string_view byte = Trim(s.substr(pos, comma == std::string_view::npos ? s.npos : comma - pos));
    // Each byte is exactly two digits, with spaces around it allowed; a comma with nothing after
    // it ends the list, so "d5,00," reads as two bytes.
    if (byte.size() != 2) return false;
    int hi = HexNibble(byte[0]), lo = HexNibble(byte[1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<uint8_t>(hi * 16 + lo));
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return true;
}

bool ParseData(std::string_view s, TRegValue* value) {
  if (s.starts_with("\"")) {
    std::string text;
    size_t used = 0;
    // Only spaces may follow the closing quote; the terminator is appended so the data matches
    // what WriteText stores.
    if (!ReadQuoted(s, &used, &text) || !Trim(s.substr(used)).empty()) return false;
    value->type = CRegDocument::kRegSz;
    value->data.assign(text.begin(), text.end());
    value->data.push_back(0);
    return true;
  }
  if (StartsWithNoCase(s, "dword:")) {
    std::string_view digits = s.substr(6);
    // Exactly eight digits, stored little-endian, so dword:00000014 becomes the bytes 14 00 00 00.
    if (digits.size() != 8) return false;
    uint32_t v = 0;
    for (char c : digits) {
      int n = HexNibble(c);
      if (n < 0) return false;
      v = v * 16 + static_cast<uint32_t>(n);
    }
    value->type = CRegDocument::kRegDword;
    value->data = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return true;
  }
  if (StartsWithNoCase(s, "hex:")) {
    value->type = CRegDocument::kRegBinary;
    return ParseHexList(s.substr(4), &value->data);
  }
  if (StartsWithNoCase(s, "hex(")) {
    size_t close = s.find("):");
    // close from 5 to 12 allows one to eight type digits between "hex(" and "):", so the type fits
    // in 32 bits; "hex(7):" has close at 5.
    if (close == std::string_view::npos || close < 5 || close > 12) return false;
    uint32_t type = 0;
    for (char c : s.substr(4, close - 4)) {
      int n = HexNibble(c);
      if (n < 0) return false;
      type = type * 16 + static_cast<uint32_t>(n);
    }
    value->type = type;
    return ParseHexList(s.substr(close + 2), &value->data);
  }
  return false;
}

std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Lowercase, comma-separated and on one physical line: nothing this writes is ever continued.
std::string HexList(const std::vector<uint8_t>& data) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < data.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", data[i]);
    if (i) out.push_back(',');
    out.append(buf);
  }
  return out;
}

// A REG_SZ is written in quotes when it round-trips that way: one trailing
// terminator and no control bytes inside (DEL included, which the reader
// takes for a sign of a binary file).
bool PrintableString(const std::vector<uint8_t>& data) {
  // An interior 0x00 fails too, being below 0x20, and so does a tab, which the reader would accept
  // inside quotes; such strings are written as hex(1).
  if (data.empty() || data.back() != 0) return false;
  return std::all_of(data.begin(), data.end() - 1, [](uint8_t b) { return b >= 0x20 && b != 0x7f; });
}

std::string FormatData(const TRegValue& v) {
  char buf[32];
  // A dword of any other length cannot be written as dword: and falls through to hex(4):.
  if (v.type == CRegDocument::kRegDword && v.data.size() == 4) {
    uint32_t n = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (uint32_t(v.data[3]) << 24);
    std::snprintf(buf, sizeof buf, "dword:%08x", n);
    return buf;
  }
  // The terminator is left out of the quotes; ParseData adds it back on reading.
  if (v.type == CRegDocument::kRegSz && PrintableString(v.data))
    return "\"" + Escape(std::string(v.data.begin(), v.data.end() - 1)) + "\"";
  if (v.type == CRegDocument::kRegBinary) return "hex:" + HexList(v.data);
  // Every other type, including a REG_SZ that fails the test, is written as hex(type) with the
  // type in lowercase hex, e.g. hex(1): for such a string.
  std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
  return buf + HexList(v.data);
}

bool EqualNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

// The key of a section header line, without the root; none when the line
// is not a header.
std::optional<std::string> SectionKey(std::string_view line) {
  // "[]" and anything shorter is no header. A key under another root keeps that root in its name,
  // so it does not match a key given relative to the root.
  if (line.size() <= 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  std::string_view key = line.substr(1, line.size() - 2);
  if (StartsWithNoCase(key, kRoot)) key.remove_prefix(kRoot.size());
  return std::string(key);
}

// A line "name"=data.
bool ReadValue(std::string_view line, std::string* name, TRegValue* value) {
  // No spaces are allowed between the closing quote, the '=' and the data.
  size_t used = 0;
  return ReadQuoted(line, &used, name) && used < line.size() && line[used] == '=' &&
         ParseData(line.substr(used + 1), value);
}

}  // namespace

CRegDocument::TLine CRegDocument::ReadLine(std::string raw, std::string_view logical, bool complete,
                                           std::optional<std::string>* section) {
  // Starts as kUnknown; a line that no branch classifies stays so, with its raw text kept.
  TLine line{EKind::kUnknown, std::move(raw)};
  std::string_view s = Trim(logical);
  // A line cut short or holding binary bytes is never interpreted, even when it would parse.
  if (!complete || HoldsBinary(s)) return line;
  if (s.empty() || s.front() == ';' || s == kHeader) {
    line.kind = EKind::kOther;
  } else if (s.front() == '[') {
    *section = SectionKey(s);
    line.kind = *section ? EKind::kSection : EKind::kNoSection;
    if (*section) line.key = **section;
  } else if (*section && ReadValue(s, &line.name, &line.value)) {
    line.kind = EKind::kValue;
    line.key = **section;
  }
  return line;
}

bool CRegDocument::Understood(const TLine& line) {
  // kOther counts as understood, so blanks and comments survive DropUnknownLines.
  return line.kind != EKind::kUnknown && line.kind != EKind::kNoSection;
}

bool CRegDocument::Parse(std::string_view text) {
  lines_.clear();
  std::optional<std::string> section;
  std::vector<TRawLine> raw = SplitLines(text);
  // section carries over from line to line, so each value line records the key of the header above
  // it.
  for (TRawLine& line : raw) lines_.push_back(ReadLine(std::move(line.text), line.logical, line.complete, &section));
  // What we write always ends in a line end; a last line that is not
  // understood and has none, or a hex list that never ends, is where a copy
  // or a write of the file stopped.
  bool cutShort = !raw.empty() && (!raw.back().complete || (text.back() != '\n' && !Understood(lines_.back())));
  // lines_ is kept even when this is false, so DropUnknownLines can work on it.
  return !cutShort && !HoldsBinary(text);
}

void CRegDocument::DropUnknownLines() {
  std::erase_if(lines_, [](const TLine& line) { return !Understood(line); });
}

std::string CRegDocument::Serialize() const {
  std::string out;
  // Each line is followed by a '\n', so the output always ends in one.
  for (const TLine& line : lines_) out.append(line.text).append("\n");
  return out;
}

long CRegDocument::Last(EKind kind, const std::string& key, const std::string& name) const {
  // Searching from the end makes the last of duplicate headers or values the one read and
  // rewritten; section lines have an empty name, which matches the default.
  for (size_t i = lines_.size(); i-- > 0;) {
    const TLine& line = lines_[i];
    if (line.kind == kind && EqualNoCase(line.key, key) && EqualNoCase(line.name, name)) return static_cast<long>(i);
  }
  return -1;
}

size_t CRegDocument::EndOfSection(size_t section) const {
  size_t end = section;
  for (size_t i = section + 1; i < lines_.size(); ++i) {
    EKind kind = lines_[i].kind;
    // Stops at the next header of any kind; trailing blanks and comments are not counted, so
    // header 3, value 4, blank 5, comment 6 and header 7 give 5.
    if (kind == EKind::kSection || kind == EKind::kNoSection) break;
    if (kind != EKind::kOther) end = i;
  }
  return end + 1;
}

bool CRegDocument::HasKey(const std::string& key) const { return Last(EKind::kSection, key) >= 0; }

void CRegDocument::CreateKey(const std::string& key) {
  if (HasKey(key)) return;
  // A new document gets the header line first; a blank line separates the new section from what
  // precedes it unless the last line is already blank.
  if (lines_.empty()) lines_.push_back({EKind::kOther, std::string(kHeader)});
  if (!Trim(lines_.back().text).empty()) lines_.push_back({EKind::kOther, ""});
  lines_.push_back({EKind::kSection, "[" + std::string(kRoot) + key + "]", key});
}

const TRegValue* CRegDocument::Find(const std::string& key, const std::string& name) const {
  long at = Last(EKind::kValue, key, name);
  // The pointer is into lines_ and is invalidated by any later Set or CreateKey that inserts a
  // line.
  return at < 0 ? nullptr : &lines_[static_cast<size_t>(at)].value;
}

void CRegDocument::Set(const std::string& key, const std::string& name, TRegValue value) {
  long at = Last(EKind::kValue, key, name);
  // A new value goes into the key's last section, which CreateKey appends at the document's end
  // when none exists.
  if (at < 0) {
    CreateKey(key);
    size_t where = EndOfSection(static_cast<size_t>(Last(EKind::kSection, key)));
    lines_.insert(lines_.begin() + static_cast<long>(where), TLine{EKind::kValue, "", key, name});
    at = static_cast<long>(where);
  }
  // An existing line is rewritten whole on one physical line, losing any continuation, in the
  // caller's spelling of the name; earlier duplicates are left as they are.
  TLine& line = lines_[static_cast<size_t>(at)];
  line.text = "\"" + Escape(name) + "\"=" + FormatData(value);
  line.value = std::move(value);
}
