/*
 * Groups a process's memory from /proc/PID/smaps by what each mapping holds, and prints it beside
 * another process's. Mappings reads smaps line by line. IsHeader tells a mapping's header from its
 * key lines, and MappingName and Group turn that header into a group name. The Rss and Pss lines
 * that follow are added to that group until the next header. PrintMappings joins two such maps by
 * group name into one table.
 */
#include "mappings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace bench {

namespace {

// The group a mapping's name (the sixth field of its smaps header line,
// empty for anonymous memory) belongs to.
std::string Group(const std::string& name) {
  if (name.empty()) return "anonymous (malloc arenas, thread stacks, libVLC buffers)";
  if (name.find("/fonts/") != std::string::npos) return "fonts (all font files)";
  if (name.rfind("/SYSV", 0) == 0 || name.rfind("/dev/shm", 0) == 0) return "shared memory (X images)";
  if (name.rfind("/memfd:", 0) == 0) return "memfd";
  // The name is not empty here, so name[0] is in range.
  if (name[0] != '/') return name;  // [heap], [stack], [vvar]...
  std::string file = name.substr(name.rfind('/') + 1);
  // "libQt6Gui.so.6.4.2" and "libQt6Gui.so.6" are one library.
  size_t so = file.find(".so");
  return so == std::string::npos ? file : file.substr(0, so + 3);
}

bool IsHeader(const std::string& line) {
  // "55d4c1a2b000-55d4c1a2d000 r--p 00000000 08:01 1234   /usr/lib/..."
  size_t dash = line.find('-');
  // A header starts with the hex digits of its address range, up to the dash. A key line such as
  // "Rss: 12 kB" starts with a capital letter, so its first non-hex character is at 0 and can
  // never be the dash.
  return dash != std::string::npos && dash > 0 && line.find_first_not_of("0123456789abcdef") == dash;
}

std::string MappingName(const std::string& header) {
  std::istringstream fields(header);
  std::string field, name;
  // Skips the address range, permissions, offset, device and inode; the rest of the line is the
  // name, blanks inside it kept.
  for (int i = 0; i < 5; ++i) fields >> field;
  std::getline(fields, name);
  size_t start = name.find_first_not_of(' ');
  return start == std::string::npos ? "" : name.substr(start);
}

// atof skips the blanks after the key and stops at " kB", so "Rss:    2048 kB" gives 2.0.
double KiBToMiB(const std::string& line, size_t keyLength) { return std::atof(line.c_str() + keyLength) / 1024.0; }

}  // namespace

TMappings Mappings(pid_t pid) {
  TMappings mappings;
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  // std::map keeps references valid when later headers insert groups, so current stays usable;
  // lines before the first header are ignored, and an unreadable smaps gives an empty map.
  TMapped* current = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (IsHeader(line))
      current = &mappings[Group(MappingName(line))];
    else if (current && line.rfind("Rss:", 0) == 0)
      current->rssMiB += KiBToMiB(line, 4);
    else if (current && line.rfind("Pss:", 0) == 0)
      current->pssMiB += KiBToMiB(line, 4);
  }
  return mappings;
}

void PrintMappings(const std::string& subjectName, const TMappings& subject, const std::string& floorName,
                   const TMappings& floor, size_t rows) {
  struct TRow {
    std::string name;
    TMapped a, b;
  };
  std::vector<TRow> table;
  for (const auto& [name, mapped] : subject) table.push_back({name, mapped, {}});
  for (const auto& [name, mapped] : floor) {
    // A group found only in the floor gets a row with zero subject figures, and one found only in
    // the subject keeps zero floor figures.
    auto at = std::find_if(table.begin(), table.end(), [&](const TRow& r) { return r.name == name; });
    if (at == table.end())
      table.push_back({name, {}, mapped});
    else
      at->b = mapped;
  }
  auto difference = [](const TRow& r) { return r.a.rssMiB - r.b.rssMiB; };
  // Largest subject-minus-floor RSS first, so groups where the floor holds more come last with
  // negative differences.
  std::sort(table.begin(), table.end(), [&](const TRow& x, const TRow& y) { return difference(x) > difference(y); });
  std::printf("\n| mapping | %s RSS | %s PSS | %s RSS | %s PSS | RSS above the floor |\n", subjectName.c_str(),
              subjectName.c_str(), floorName.c_str(), floorName.c_str());
  std::printf("| --- | --- | --- | --- | --- | --- |\n");
  auto add = [](TRow& sum, const TRow& r) {
    sum.a.rssMiB += r.a.rssMiB, sum.a.pssMiB += r.a.pssMiB;
    sum.b.rssMiB += r.b.rssMiB, sum.b.pssMiB += r.b.pssMiB;
  };
  TRow rest{"everything else", {}, {}}, total{"total", {}, {}};
  for (size_t i = 0; i < table.size(); ++i) {
    const TRow& r = table[i];
    add(total, r);
    // Every row goes into total; rows from index `rows` on go into "everything else", so with 30
    // groups and rows 24, 24 are printed and 6 summed.
    if (i >= rows) {
      add(rest, r);
      continue;
    }
    std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %+.1f |\n", r.name.c_str(), r.a.rssMiB, r.a.pssMiB, r.b.rssMiB,
                r.b.pssMiB, difference(r));
  }
  for (const TRow* r : {&rest, &total})
    std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %+.1f |\n", r->name.c_str(), r->a.rssMiB, r->a.pssMiB, r->b.rssMiB,
                r->b.pssMiB, difference(*r));
}

}  // namespace bench
