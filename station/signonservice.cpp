/*
 * Handles member sign-on for the main site. A submitted ID and password are checked against the
 * station's members; on success the member cookie is set and the browser redirected to its return
 * URL, either directly or through a one-time ticket redeemed on the secure site. A refusal sets a
 * try cookie and redirects through three pages, the last being the failure page. Member pages read
 * the cookie back to show who is signed in. The ticket map is the only state changed by requests
 * and is guarded by a mutex.
 */
#include "signonservice.h"

#include "codepage.h"

#include <random>

namespace station {

namespace {

const char* const kHtml = "text/html; charset=euc-kr";

// A refused sign-on walks through these pages (each a redirect to the next)
// before the failure page, as the real site's checks do; the player counts
// responses without the member cookie and gives up after the third.
const char* const kFailureChain[] = {"/commonMember/loginCheck.jsp", "/commonMember/loginRetry.jsp",
                                     "/commonMember/loginFail.jsp"};

// True for IDs of letters, digits, '_', '-' and '.' only (and for an empty ID); such IDs go into
// the cookie as they are.
bool IsPlainId(const std::string& id) {
  for (char c : id)
    if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
  return true;
}

// Takes the text after the first "name=" up to the next ';' or the end; an absent name gives an
// empty string.
std::string CookieValue(const std::string& cookies, const std::string& name) {
  const size_t at = cookies.find(name + "=");
  if (at == std::string::npos) return {};
  const size_t from = at + name.size() + 1;
  const size_t end = cookies.find(';', from);
  return cookies.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

}  // namespace

CSignOnService::CSignOnService(const CStationData& data, CHttpSite& site) : data_(data), site_(site) {}

std::string CSignOnService::MemberCookie(const CStationData::TMember& member) {
  // The name is converted to the code page; when that conversion fails, the UTF-8 text is used
  // unchanged.
  const std::string name = CCodePage::FromUtf8(member.name).value_or(member.name);
  const std::string id = IsPlainId(member.id) ? member.id : CCodePage::PercentEncodeAll(member.id);
  return "RmUserid=USER%5FID=" + id + "&USER%5FNAME=" + CCodePage::PercentEncodeAll(name) + "&USER%5FLEVEL=1";
}

void CSignOnService::Register() {
  auto& s = site_.Server();
  s.Get("/subloginproc.asp", [this](const auto& req, auto& res) { SignOn(req, res); });
  // The first two chain pages only redirect to the next one, so a refusal costs three redirects
  // before the failure page.
  s.Get(kFailureChain[0], [this](const auto& req, auto& res) { Redirect(req, res, kFailureChain[1]); });
  s.Get(kFailureChain[1], [this](const auto& req, auto& res) { Redirect(req, res, kFailureChain[2]); });
  s.Get(kFailureChain[2], [this](const auto& req, auto& res) {
    site_.Send(req, res,
               CStationData::Served("<html><head><title>로그인 실패</title></head><body>\n"
                                    "<p class=\"result\">login failed</p>\n"
                                    "<p>아이디 또는 비밀번호가 올바르지 않습니다.</p>\n"
                                    "<p>The ID or the password is not correct.</p>\n</body></html>\n"),
               kHtml);
  });
  s.Get("/", [this](const auto& req, auto& res) { MemberPage(req, res, "모르반 (Morvane)"); });
  s.Get("/commonMember/id_find.jsp",
        [this](const auto& req, auto& res) { MemberPage(req, res, "아이디/비밀번호 찾기 (Find ID/PW)"); });
  s.Get("/sso/ssoRegCheck.asp", [this](const auto& req, auto& res) {
    MemberPage(req, res, "회원 가입 (Join Member) " + req.get_param_value("siteType"));
  });
  s.Get("/Schedule/Schedule_List.asp", [this](const auto& req, auto& res) {
    MemberPage(req, res, "편성표 (Schedule) " + req.get_param_value("category"));
  });
}

std::string CSignOnService::HostOf(const httplib::Request& req) const {
  const std::string host = req.get_header_value("Host");
  return host.empty() ? "127.0.0.1:" + std::to_string(site_.Port()) : host;
}

void CSignOnService::Redirect(const httplib::Request& req, httplib::Response& res, const std::string& to) {
  const std::string location = to.rfind("http", 0) == 0 ? to : "http://" + HostOf(req) + to;
  res.status = 302;
  res.set_header("Location", location);
  site_.Send(req, res,
             "<html><head><title>Object moved</title></head><body>Object moved to <a href=\"" +
                 CCodePage::HtmlEscape(location) + "\">here</a>.</body></html>\r\n",
             "text/html");
}

void CSignOnService::SignOn(const httplib::Request& req, httplib::Response& res) {
  // The ID and password arrive in the broadcaster's code page; members
  // are kept in UTF-8.
  const std::string id = CCodePage::ToUtf8(req.get_param_value("userid")).value_or("");
  const auto password = CCodePage::ToUtf8(req.get_param_value("passwd"));
  const auto member = data_.FindMember(id);
  // A password that fails conversion stays empty, so the sign-on is refused even if the member
  // exists.
  if (!id.empty() && member && password && member->password == *password) {
    std::string returnUrl = req.get_param_value("returnurl");
    if (returnUrl.empty()) returnUrl = "/";
    // With a secure hop, no cookie is set here; the ticket carries the member ID and return URL to
    // the secure site, which sets it.
    if (secure_) {
      Redirect(req, res, "https://" + secureHost_ + "/sso/secure.asp?ticket=" + NewTicket(member->id, returnUrl));
      return;
    }
    res.set_header("Set-Cookie", MemberCookie(*member) + "; path=/");
    Redirect(req, res, returnUrl);
    return;
  }
  res.set_header("Set-Cookie", "RmLoginTry=1; path=/");
  Redirect(req, res, kFailureChain[0]);
}

// Sign-ons take the secure route from this call on; the ticket handler is registered on the secure
// site.
void CSignOnService::UseSecureHop(CHttpSite& secure, const std::string& secureHost) {
  secure_ = &secure;
  secureHost_ = secureHost;
  secure.Server().Get("/sso/secure.asp", [this](const auto& req, auto& res) { SecureHop(req, res); });
}

std::string CSignOnService::NewTicket(const std::string& id, const std::string& returnUrl) {
  // One engine serves every instance, seeded once; it is drawn from only under the ticket lock.
  static std::mt19937_64 random{std::random_device{}()};
  std::lock_guard lock(ticketsMutex_);
  std::string ticket = std::to_string(random());
  tickets_[ticket] = {id, returnUrl};
  return ticket;
}

void CSignOnService::SecureHop(const httplib::Request& req, httplib::Response& res) {
  std::pair<std::string, std::string> signOn;
  {
    std::lock_guard lock(ticketsMutex_);
    // An unknown or already used ticket gets 403 with no redirect.
    auto it = tickets_.find(req.get_param_value("ticket"));
    if (it == tickets_.end()) {
      res.status = 403;
      return;
    }
    signOn = it->second;
    // Erasing makes each ticket good for one redirect only.
    tickets_.erase(it);
  }
  // If the member has since vanished, the redirect still happens, without a cookie.
  if (auto member = data_.FindMember(signOn.first)) res.set_header("Set-Cookie", MemberCookie(*member) + "; path=/");
  Redirect(req, res, signOn.second);
}

void CSignOnService::MemberPage(const httplib::Request& req, httplib::Response& res, const std::string& title) {
  std::string state = "<p class=\"member\">not signed in</p>\n<p>로그인하지 않았습니다.</p>\n";
  // The title says who is signed in too, so that a browser window shows it.
  std::string heading = title;
  const std::string cookie = CookieValue(req.get_header_value("Cookie"), "RmUserid");
  // cpp-httplib hands request header values over percent-decoded, so the
  // key may arrive as "USER_ID=" as well as "USER%5FID=".
  size_t from = std::string::npos;
  // 10 and 8 are the lengths of "USER%5FID=" and "USER_ID=", so `from` lands on the ID's first
  // character.
  if (const size_t at = cookie.find("USER%5FID="); at != std::string::npos)
    from = at + 10;
  else if (const size_t plain = cookie.find("USER_ID="); plain != std::string::npos)
    from = plain + 8;
  if (from != std::string::npos) {
    // The ID runs to the next '&' or the cookie's end; "USER%5FID=kim&USER%5FNAME=..." gives
    // "kim". An ID that matches no member leaves the page showing not signed in.
    const std::string id = CCodePage::PercentDecode(cookie.substr(from, cookie.find('&', from) - from), false);
    if (auto member = data_.FindMember(id)) {
      state = "<p class=\"member\">signed in as " + CCodePage::HtmlEscape(member->id) + "</p>\n<p>" +
              CCodePage::HtmlEscape(member->name) + "님, 환영합니다.</p>\n";
      heading = title + " - signed in as " + member->id;
    }
  }
  site_.Send(
      req, res,
      CStationData::Served("<html><head><title>" + CCodePage::HtmlEscape(heading) + "</title></head><body>\n<h1>" +
                           CCodePage::HtmlEscape(title) + "</h1>\n" + state + "</body></html>\n"),
      kHtml);
}

}  // namespace station
