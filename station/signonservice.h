// The broadcaster's main web site as far as the player meets it: member
// sign-on and the member pages that show whether the visitor is signed in.
#pragma once

#include "httpsite.h"
#include "stationdata.h"

namespace station {

class CSignOnService {
public:
    CSignOnService(const CStationData& data, CHttpSite& site);
    void Register();

    // The member cookie as the site sets it: "USER%5FNAME=" is followed by
    // the display name as percent-encoded CP949 bytes and an "&".
    static std::string MemberCookie(const CStationData::Member& member);

private:
    void SignOn(const httplib::Request& req, httplib::Response& res);
    void Redirect(const httplib::Request& req, httplib::Response& res, const std::string& to);
    void MemberPage(const httplib::Request& req, httplib::Response& res, const std::string& title);
    std::string HostOf(const httplib::Request& req) const;

    const CStationData& data_;
    CHttpSite& site_;
};

} // namespace station
