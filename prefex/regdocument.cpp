#include "regdocument.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRoot = "HKEY_CURRENT_USER\\";

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

int HexNibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Splits into logical lines: a hex list may continue over several physical
// lines, each but the last ending in a backslash.
std::vector<std::string> LogicalLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    current.append(Trim(text.substr(pos, end - pos)));
    bool continued = !current.empty() && current.back() == '\\' &&
                     current.find("=hex") != std::string::npos;
    if (continued) {
      current.pop_back();
    } else {
      lines.push_back(std::move(current));
      current.clear();
    }
    pos = end + 1;
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

// Reads a quoted string starting at s[0] == '"'; handles \\ and \" escapes.
bool ReadQuoted(std::string_view s, size_t* consumed, std::string* out) {
  if (s.empty() || s[0] != '"') return false;
  out->clear();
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
  if (s.empty()) return true;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t comma = s.find(',', pos);
    std::string_view byte = Trim(s.substr(pos, comma == std::string_view::npos ? s.npos : comma - pos));
    if (byte.size() != 2) return false;
    int hi = HexNibble(byte[0]), lo = HexNibble(byte[1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<uint8_t>(hi * 16 + lo));
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return true;
}

bool ParseData(std::string_view s, RegValue* value) {
  if (s.starts_with("\"")) {
    std::string text;
    size_t used = 0;
    if (!ReadQuoted(s, &used, &text) || !Trim(s.substr(used)).empty()) return false;
    value->type = CRegDocument::kRegSz;
    value->data.assign(text.begin(), text.end());
    value->data.push_back(0);
    return true;
  }
  if (StartsWithNoCase(s, "dword:")) {
    std::string_view digits = s.substr(6);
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
// terminator and no control bytes inside.
bool PrintableString(const std::vector<uint8_t>& data) {
  if (data.empty() || data.back() != 0) return false;
  return std::all_of(data.begin(), data.end() - 1, [](uint8_t b) { return b >= 0x20; });
}

std::string FormatData(const RegValue& v) {
  char buf[32];
  if (v.type == CRegDocument::kRegDword && v.data.size() == 4) {
    uint32_t n = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (uint32_t(v.data[3]) << 24);
    std::snprintf(buf, sizeof buf, "dword:%08x", n);
    return buf;
  }
  if (v.type == CRegDocument::kRegSz && PrintableString(v.data))
    return "\"" + Escape(std::string(v.data.begin(), v.data.end() - 1)) + "\"";
  if (v.type == CRegDocument::kRegBinary) return "hex:" + HexList(v.data);
  std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
  return buf + HexList(v.data);
}

}  // namespace

bool CRegDocument::NoCase::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Lower(x) < Lower(y); });
}

bool CRegDocument::Parse(std::string_view text) {
  keys_.clear();
  bool clean = true;
  Values* section = nullptr;
  for (const std::string& raw : LogicalLines(text)) {
    std::string_view line = Trim(raw);
    if (line.empty() || line.front() == ';' || line == kHeader) continue;
    if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
      std::string_view key = line.substr(1, line.size() - 2);
      if (StartsWithNoCase(key, kRoot)) key.remove_prefix(kRoot.size());
      section = &keys_[std::string(key)];
      continue;
    }
    std::string name;
    size_t used = 0;
    RegValue value;
    bool ok = section && ReadQuoted(line, &used, &name) && used < line.size() && line[used] == '=' &&
              ParseData(line.substr(used + 1), &value);
    if (ok)
      (*section)[name] = std::move(value);
    else
      clean = false;
  }
  return clean;
}

std::string CRegDocument::Serialize() const {
  std::string out(kHeader);
  out.append("\n");
  for (const auto& [key, values] : keys_) {
    out.append("\n[").append(kRoot).append(key).append("]\n");
    for (const auto& [name, value] : values)
      out.append("\"").append(Escape(name)).append("\"=").append(FormatData(value)).append("\n");
  }
  return out;
}

bool CRegDocument::HasKey(const std::string& key) const { return keys_.count(key) != 0; }

void CRegDocument::CreateKey(const std::string& key) { keys_[key]; }

const RegValue* CRegDocument::Find(const std::string& key, const std::string& name) const {
  auto k = keys_.find(key);
  if (k == keys_.end()) return nullptr;
  auto v = k->second.find(name);
  return v == k->second.end() ? nullptr : &v->second;
}

void CRegDocument::Set(const std::string& key, const std::string& name, RegValue value) {
  keys_[key][name] = std::move(value);
}
