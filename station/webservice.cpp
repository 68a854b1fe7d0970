#include "webservice.h"

#include "codepage.h"
#include "formtext.h"

#include "cipra.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>

namespace station {

namespace {

const char* const kHtml = "text/html; charset=euc-kr";
const char* const kText = "text/plain; charset=euc-kr";

bool IsCode(const std::string& s) {
  if (s.empty() || s.size() > 32) return false;
  for (char c : s)
    if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

}  // namespace

CWebService::CWebService(const CStationData& data, CMessageBoard& board, const CStationClock& clock, CHttpSite& site)
    : data_(data), board_(board), clock_(clock), site_(site) {}

void CWebService::Register() {
  auto& s = site_.Server();
  s.Get("/", [this](const auto& req, auto& res) { TextFile(req, res, "pages/index.html", kHtml); });
  // The player's log-in returns here; the page has no title on purpose, so
  // a browser shows its address in the title bar.
  s.Get("/empty.asp", [this](const auto& req, auto& res) { TextFile(req, res, "pages/empty.html", kHtml); });
  s.Get("/time_table.asp", [this](const auto& req, auto& res) { TimeTable(req, res); });
  s.Get(R"(/info/([A-Za-z0-9_\-]+\.txt))",
        [this](const auto& req, auto& res) { TextFile(req, res, "info/" + req.matches[1].str(), kText); });
  s.Get(R"(/img/([A-Za-z0-9_\-]+\.bmp))",
        [this](const auto& req, auto& res) { BinaryFile(req, res, "img/" + req.matches[1].str(), "image/bmp"); });
  s.Get(R"(/download/([A-Za-z0-9_\-]+\.exe))", [this](const auto& req, auto& res) {
    BinaryFile(req, res, "download/" + req.matches[1].str(), "application/octet-stream");
  });
  s.Post("/tobri_board/pcRadio_act.asp", [this](const auto& req, auto& res) { BoardPost(req, res); });
  s.Get("/tobri_board/pcRadio_list.asp", [this](const auto& req, auto& res) { BoardList(req, res); });
  s.Post("/tobri.asp", [this](const auto& req, auto& res) { CharacterClick(req, res); });
  s.Get(R"(/([A-Za-z0-9_\-]+)\.asp)",
        [this](const auto& req, auto& res) { TextFile(req, res, "pages/" + req.matches[1].str() + ".html", kHtml); });
}

void CWebService::TextFile(const httplib::Request& req, httplib::Response& res, const std::string& file,
                           const std::string& type) {
  auto text = data_.ServedText(file);
  if (!text) {
    res.status = 404;
    return;
  }
  site_.Send(req, res, std::move(*text), type);
}

void CWebService::BinaryFile(const httplib::Request& req, httplib::Response& res, const std::string& file,
                             const std::string& type) {
  auto bytes = data_.Binary(file);
  if (!bytes) {
    res.status = 404;
    return;
  }
  site_.Send(req, res, std::move(*bytes), type);
}

std::string CWebService::ProgrammeTitle(const std::string& code) const {
  std::string title = CStationData::TagValue(data_.Text("info/" + code + ".txt").value_or(""), "[TITLE]");
  return title;
}

void CWebService::TimeTable(const httplib::Request& req, httplib::Response& res) {
  // The player reads only the BRODTIME and PROGCD elements, in order;
  // hours after midnight count on as 24 to 28 within one broadcast day.
  std::string xml = "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\n<TIMETABLE>\n";
  for (const auto& p : data_.Programmes())
    xml += "<PROGRAM><BRODTIME>" + p.hour + ":" + p.minute + "</BRODTIME><PROGNM>" +
           CCodePage::HtmlEscape(ProgrammeTitle(p.code)) + "</PROGNM><PROGCD>" + p.code + "</PROGCD></PROGRAM>\n";
  xml += "</TIMETABLE>\n";
  site_.Send(req, res, CStationData::Served(xml), "text/xml; charset=euc-kr");
}

void CWebService::BoardPost(const httplib::Request& req, httplib::Response& res) {
  auto fields = ParseForm(req.body);
  int result = kStored;
  if (fields["progcd"].empty())
    result = kNoProgramme;
  else if (fields["userid"].empty())
    result = kNoUser;
  else if (fields["writer"].empty())
    result = kNoWriter;
  else if (fields["contents"].empty())
    result = kNoContents;
  if (result == kStored)
    board_.Add(fields["progcd"],
               {CStationClock::BroadcastTime(clock_.Now()), fields["userid"], fields["writer"], fields["contents"]});
  // The player compares the whole body with the code: no line end.
  site_.Send(req, res, std::to_string(result), "text/html");
}

void CWebService::BoardList(const httplib::Request& req, httplib::Response& res) {
  const std::string code = req.get_param_value("progcd");
  if (!IsCode(code)) {
    res.status = 404;
    return;
  }
  const auto posts = board_.List(code);
  std::string html = CStationData::Served("<html><head><title>게시판 " + code + "</title></head><body>\n<h1>" +
                                          CCodePage::HtmlEscape(ProgrammeTitle(code)) + "</h1>\n<p>글 " +
                                          std::to_string(posts.size()) + "개 (posts: " + std::to_string(posts.size()) +
                                          ")</p>\n<ol class=\"board\">\n");
  // Posts are stored as the CP949 bytes that arrived, so they go out as
  // they are, escaped byte by byte.
  for (const auto& p : posts)
    html += "<li><span class=\"time\">" + p.time + "</span> <span class=\"writer\">" + CCodePage::HtmlEscape(p.writer) +
            "</span> (<span class=\"id\">" + CCodePage::HtmlEscape(p.userId) + "</span>): <span class=\"contents\">" +
            CCodePage::HtmlEscape(p.contents) + "</span></li>\r\n";
  html += "</ol>\r\n</body></html>\r\n";
  site_.Send(req, res, std::move(html), kHtml);
}

// A click on the player's character: "ni" is the member ID in hexadecimal
// digits, "ei" the same ID as Cipra encodes it. One line per click goes to
// the standard output, for a person or a test to see what arrived.
void CWebService::CharacterClick(const httplib::Request& req, httplib::Response& res) {
  auto fields = ParseForm(req.body);
  std::string member;
  const bool decoded = CCipra::Decode(fields["ei"], &member);
  const bool agree = decoded && FromHex(fields["ni"]) == member;
  {
    static std::mutex output;
    std::lock_guard<std::mutex> lock(output);
    if (agree)
      std::cout << "tobri-station click: src=\"" << OneLine(fields["src"]) << "\" member=\"" << OneLine(member) << "\""
                << std::endl;
    else
      std::cout << "tobri-station click: src=\"" << OneLine(fields["src"]) << "\" no member: ni=\""
                << OneLine(fields["ni"]) << "\" ei=\"" << OneLine(fields["ei"]) << "\"" << std::endl;
  }
  // The member's ID arrives in the code page the page is served in.
  const std::string shown = !agree           ? "?"
                            : member.empty() ? CStationData::Served("손님")
                                             : CCodePage::HtmlEscape(member);
  std::string html =
      CStationData::Served("<html><head><title>토브리 이벤트: ") + shown +
      CStationData::Served("</title></head><body>\n<h1>토브리 이벤트 (Tobri event)</h1>\n<p class=\"member\">") +
      shown +
      CStationData::Served("</p>\n<p>참여해 주셔서 감사합니다! Thank you for taking part.</p>\n</body></html>\n");
  site_.Send(req, res, std::move(html), kHtml);
}

}  // namespace station
