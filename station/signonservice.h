// The broadcaster's main web site as far as the player meets it: member
// sign-on and the member pages that show whether the visitor is signed in.
#pragma once

#include "httpsite.h"
#include "stationdata.h"

#include <map>
#include <mutex>

namespace station {

class CSignOnService {
 public:
  CSignOnService(const CStationData& data, CHttpSite& site);
  void Register();
  // Sign-ons pass an HTTPS hop on `secure` (host:port) that sets the
  // member cookie, as sites that move their sign-on to HTTPS do.
  void UseSecureHop(CHttpSite& secure, const std::string& secureHost);

  // The member cookie as the site sets it: "USER%5FNAME=" is followed by
  // the display name as percent-encoded CP949 bytes and an "&".
  static std::string MemberCookie(const CStationData::TMember& member);

 private:
  void SignOn(const httplib::Request& req, httplib::Response& res);
  void Redirect(const httplib::Request& req, httplib::Response& res, const std::string& to);
  void MemberPage(const httplib::Request& req, httplib::Response& res, const std::string& title);
  std::string HostOf(const httplib::Request& req) const;
  void SecureHop(const httplib::Request& req, httplib::Response& res);
  std::string NewTicket(const std::string& id, const std::string& returnUrl);

  const CStationData& data_;
  CHttpSite& site_;
  CHttpSite* secure_ = nullptr;
  std::string secureHost_;
  // One-time tickets from a sign-on to its hop: member ID and return URL.
  std::mutex ticketsMutex_;
  std::map<std::string, std::pair<std::string, std::string>> tickets_;
};

}  // namespace station
