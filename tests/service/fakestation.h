#pragma once
// A stand-in for the demo station's radio web site, inside the test: it
// serves a copy of the station's own data the way the station does (the
// time table made from programmes.txt; the text files in the broadcaster's
// code page with CR LF line ends and the host put in; pictures and the
// installer as they are), each answer with a Date header from a clock the
// test stands where it likes. Beyond what the station does it misbehaves on
// demand: answers without a Date header, a path held back for a while.
//
//   CFakeStation fake;
//   fake.SetClock("2026-12-08 10:30:00");   // the broadcaster's time
//   fake.HoldBack("/info/0001203.txt", std::chrono::milliseconds(800));
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "codepage.h"
#include "files.h"
#include "localhttpserver.h"
#include "stationprocess.h"
#include "stringids.h"
#include "stringtable.h"
#include "tempdir.h"

class CFakeStation {
 public:
  // The broadcaster's clock runs nine hours ahead of GMT.
  static constexpr time_t kBroadcasterOffset = 9 * 3600;

  CFakeStation() : version_(LoadResString(str::kVersion).toStdString()) {
    for (const auto& entry : std::filesystem::directory_iterator(tobri::test::CStationProcess::BinDir() / "station"))
      if (entry.path().filename() != "media")
        std::filesystem::copy(entry.path(), data_.path() / entry.path().filename(),
                              std::filesystem::copy_options::recursive);
    Route();
    host_ = "127.0.0.1:" + std::to_string(http_.Start());
  }
  // The server's threads read what follows, so they end first.
  ~CFakeStation() { http_.Stop(); }
  CFakeStation(const CFakeStation&) = delete;
  CFakeStation& operator=(const CFakeStation&) = delete;

  std::string ServiceHost() const { return host_; }
  // The copy of the data it serves; read at every request, as the
  // station's is.
  const std::filesystem::path& DataDir() const { return data_.path(); }

  // Stands the clock at `kst`, the broadcaster's time "YYYY-MM-DD hh:mm:ss";
  // until then it is the machine's.
  void SetClock(const std::string& kst) {
    std::tm tm{};
    std::sscanf(kst.c_str(), "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                &tm.tm_sec);
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    std::lock_guard<std::mutex> lock(mutex_);
    clock_ = timegm(&tm) - kBroadcasterOffset;
  }
  // Answers `path` with 500 from now on.
  void Fail(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    failing_.insert(path);
  }
  // Answers without a Date header while `drop`.
  void DropDate(bool drop) {
    std::lock_guard<std::mutex> lock(mutex_);
    dropDate_ = drop;
  }
  // Holds each answer to `path` back for `delay`.
  void HoldBack(const std::string& path, std::chrono::milliseconds delay) {
    std::lock_guard<std::mutex> lock(mutex_);
    heldPath_ = path;
    heldFor_ = delay;
  }

 private:
  void Route() {
    auto& s = http_.server();
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      std::chrono::milliseconds hold{0};
      bool fail = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (req.path == heldPath_) hold = heldFor_;
        fail = failing_.count(req.path) > 0;
      }
      std::this_thread::sleep_for(hold);
      if (!fail) return httplib::Server::HandlerResponse::Unhandled;
      res.status = 500;
      Dated(res);
      return httplib::Server::HandlerResponse::Handled;
    });
    s.Get("/time_table.asp", [this](const httplib::Request&, httplib::Response& res) {
      Answer(res, TimeTable(), "text/xml; charset=euc-kr");
    });
    s.Get(R"(/info/([A-Za-z0-9_\-]+\.txt))", [this](const httplib::Request& req, httplib::Response& res) {
      std::optional<std::string> text = Read("info/" + req.matches[1].str());
      if (text) text = Served(*text);
      Answer(res, text, "text/plain; charset=euc-kr");
    });
    s.Get(R"(/img/([A-Za-z0-9_\-]+\.bmp))", [this](const httplib::Request& req, httplib::Response& res) {
      Answer(res, Read("img/" + req.matches[1].str()), "image/bmp");
    });
    s.Get(R"(/download/([A-Za-z0-9_\-]+\.exe))", [this](const httplib::Request& req, httplib::Response& res) {
      Answer(res, Read("download/" + req.matches[1].str()), "application/octet-stream");
    });
  }

  std::optional<std::string> Read(const std::string& file) const {
    if (!std::filesystem::is_regular_file(data_.path() / file)) return std::nullopt;
    return ReadFile(data_.path() / file);
  }

  void Answer(httplib::Response& res, const std::optional<std::string>& body, const char* type) {
    if (body)
      res.set_content(*body, type);
    else
      res.status = 404;
    Dated(res);
  }

  void Dated(httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!dropDate_) res.set_header("Date", HttpDate(clock_.value_or(std::time(nullptr))));
  }

  // "Tue, 08 Dec 2026 05:59:07 GMT", in English whatever the locale.
  static std::string HttpDate(time_t t) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm g{};
    gmtime_r(&t, &g);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[g.tm_wday], g.tm_mday,
                  kMonths[g.tm_mon], g.tm_year + 1900, g.tm_hour, g.tm_min, g.tm_sec);
    return text;
  }

  // programmes.txt's lines "hh:mm  code" (# starts a comment) as the
  // elements the player reads.
  std::optional<std::string> TimeTable() const {
    std::istringstream lines(Read("programmes.txt").value_or(""));
    std::string xml = "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\n<TIMETABLE>\n";
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      std::string time, code;
      if (!(fields >> time >> code) || time[0] == '#') continue;
      xml += "<PROGRAM><BRODTIME>" + time + "</BRODTIME><PROGCD>" + code + "</PROGCD></PROGRAM>\n";
    }
    return xml + "</TIMETABLE>\n";
  }

  // A data file's UTF-8 text with the names put in, CR LF line ends, in
  // CP949 (the player's own converter; the station converts with its own).
  std::string Served(std::string text) const {
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"{service_host}", host_},
                                      {"{signon_host}", host_},
                                      {"{setup_version}", version_}})
      for (size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return CCodePage().FromUnicode(QString::fromStdString(crlf)).toStdString();
  }

  CTempDir data_;
  CLocalHttpServer http_;
  std::string host_;
  const std::string version_;  // the player's own, as the station offers by default
  std::mutex mutex_;
  std::optional<time_t> clock_;
  std::set<std::string> failing_;
  bool dropDate_ = false;
  std::string heldPath_;
  std::chrono::milliseconds heldFor_{0};
};
