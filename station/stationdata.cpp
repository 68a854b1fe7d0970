/*
 * Serves the station's data folder, reading each file from disk at every call. Raw loads a file's
 * bytes and refuses paths that climb out of the folder. Text fills in the {name} variables that
 * SetVariable stored, and ServedText passes that result through Served to get CP949 with CR LF
 * line ends. Rows splits table files into fields for Programmes and FindMember. Check runs the
 * same readers at start-up to prove that the folder is usable.
 */
#include "stationdata.h"

#include "codepage.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace station {

namespace fs = std::filesystem;

CStationData::CStationData(std::string dir) : dir_(std::move(dir)) {}

void CStationData::SetVariable(const std::string& name, const std::string& value) {
  // The key keeps its braces so that Text can look up the exact "{...}" span it finds;
  // SetVariable("host", "x") stores "{host}".
  variables_["{" + name + "}"] = value;
}

std::optional<std::string> CStationData::Raw(const std::string& relativePath) const {
  const fs::path rel(relativePath);
  // Any ".." component refuses the whole path, so nothing outside dir_ is read.
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  // relative_path drops a leading root, so "/info/a.txt" still resolves to dir_/info/a.txt.
  const fs::path full = fs::path(dir_) / rel.relative_path();
  std::error_code ec;
  if (!fs::is_regular_file(full, ec)) return std::nullopt;
  std::ifstream in(full, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::optional<std::string> CStationData::Binary(const std::string& relativePath) const { return Raw(relativePath); }

std::optional<std::string> CStationData::Text(const std::string& relativePath) const {
  auto text = Raw(relativePath);
  if (!text) return std::nullopt;
  std::string out;
  out.reserve(text->size());
  for (size_t i = 0; i < text->size();) {
    // An unknown span copies only its '{' and scanning goes on at the next character; "{a{b}" with
    // {b} set gives "{a" followed by b's value.
    if ((*text)[i] == '{') {
      const size_t close = text->find('}', i);
      if (close != std::string::npos) {
        auto it = variables_.find(text->substr(i, close - i + 1));
        if (it != variables_.end()) {
          out += it->second;
          i = close + 1;
          continue;
        }
      }
    }
    out += (*text)[i++];
  }
  return out;
}

std::string CStationData::Served(const std::string& utf8) {
  // A character without a CP949 form would be lost; the data check at
  // start-up reports such files, so here the text passes as it is.
  const std::string crlf = CCodePage::CrLf(utf8);
  // When the conversion fails, the UTF-8 text with CR LF ends is sent as it is.
  return CCodePage::FromUtf8(crlf).value_or(crlf);
}

std::optional<std::string> CStationData::ServedText(const std::string& relativePath) const {
  auto text = Text(relativePath);
  if (!text) return std::nullopt;
  return Served(*text);
}

std::vector<std::vector<std::string>> CStationData::Rows(const std::string& relativePath, size_t fields) const {
  // Whitespace-separated fields; the last one takes the rest of the line.
  std::vector<std::vector<std::string>> rows;
  // A missing file reads as empty, so it gives no rows.
  std::istringstream in(Raw(relativePath).value_or(""));
  std::string line;
  while (std::getline(in, line)) {
    // Dropping the CR lets CR LF files split the same as LF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::vector<std::string> row;
    size_t at = first;
    while (row.size() + 1 < fields && at != std::string::npos) {
      const size_t end = line.find_first_of(" \t", at);
      row.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
      at = end == std::string::npos ? end : line.find_first_not_of(" \t", end);
    }
    if (at != std::string::npos) {
      std::string rest = line.substr(at);
      rest.erase(rest.find_last_not_of(" \t") + 1);
      row.push_back(rest);
    }
    // Short lines are dropped; "demo pw" read with fields=3 yields no row.
    if (row.size() == fields) rows.push_back(std::move(row));
  }
  return rows;
}

bool CStationData::IsServableCode(const std::string& code) {
  if (code.empty()) return false;
  for (char c : code)
    if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

std::vector<CStationData::TProgramme> CStationData::Programmes() const {
  std::vector<TProgramme> list;
  for (auto& row : Rows("programmes.txt", 2)) {
    // The first field splits at its first colon: "25:30 news" gives hour "25", minute "30", code
    // "news". A field without a colon skips the row.
    const size_t colon = row[0].find(':');
    if (colon == std::string::npos) continue;
    list.push_back({row[0].substr(0, colon), row[0].substr(colon + 1), row[1]});
  }
  return list;
}

std::optional<CStationData::TMember> CStationData::FindMember(const std::string& id) const {
  for (auto& row : Rows("members.txt", 3))
    if (row[0] == id) return TMember{row[0], row[1], row[2]};
  return std::nullopt;
}

std::string CStationData::TagValue(const std::string& text, const std::string& tag) {
  size_t at = 0;
  // The tag counts only as a whole line, either at the very start of the text or after a line end.
  // If it is absent, the result is empty.
  if (text.compare(0, tag.size() + 1, tag + "\n") != 0) {
    at = text.find("\n" + tag + "\n");
    if (at == std::string::npos) return {};
    ++at;
  }
  at += tag.size() + 1;
  const size_t end = text.find("\n[", at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

bool CStationData::Check(std::string& error) const {
  std::error_code ec;
  if (!fs::is_directory(dir_, ec)) {
    error = "no data folder " + dir_;
    return false;
  }
  const auto programmes = Programmes();
  if (programmes.empty()) {
    error = dir_ + "/programmes.txt lists no programme";
    return false;
  }
  // This fails only when members.txt has no complete three-field row.
  if (!FindMember("demo") && Rows("members.txt", 3).empty()) {
    error = dir_ + "/members.txt lists no member";
    return false;
  }
  std::vector<std::string> files = {"info/event.txt", "info/scroll.txt", "info/setup_info.txt", "info/0000517.txt"};
  // A code the site could never serve a file for (one that is not a plain
  // name) needs none: a table may list such codes on purpose, as a broken
  // or hostile broadcaster would.
  for (const auto& p : programmes)
    if (IsServableCode(p.code)) files.push_back("info/" + p.code + ".txt");
  // Each listed file must exist and convert to CP949. The first failure names that file in
  // `error`.
  for (const auto& f : files) {
    auto text = Raw(f);
    if (!text) {
      error = "missing " + dir_ + "/" + f;
      return false;
    }
    if (!CCodePage::FromUtf8(*text)) {
      error = dir_ + "/" + f + " is not UTF-8 text that CP949 can carry";
      return false;
    }
  }
  return true;
}

}  // namespace station
