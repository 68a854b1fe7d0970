// The radio web site (the player's service host): programme guide files,
// pictures, version information, pages, the message board, and the event
// page that the player's character posts to.
#pragma once

#include "httpsite.h"
#include "messageboard.h"
#include "stationclock.h"
#include "stationdata.h"

namespace station {

class CWebService {
 public:
  CWebService(const CStationData& data, CMessageBoard& board, const CStationClock& clock, CHttpSite& site);
  void Register();

  // The board's answer codes: the whole body is the number.
  enum EPostResult { kStored = 0, kNoProgramme = 2, kNoUser = 3, kNoWriter = 4, kNoContents = 5 };

 private:
  void TimeTable(const httplib::Request& req, httplib::Response& res);
  void TextFile(const httplib::Request& req, httplib::Response& res, const std::string& file, const std::string& type);
  void BinaryFile(const httplib::Request& req, httplib::Response& res, const std::string& file,
                  const std::string& type);
  void BoardPost(const httplib::Request& req, httplib::Response& res);
  void BoardList(const httplib::Request& req, httplib::Response& res);
  void CharacterClick(const httplib::Request& req, httplib::Response& res);
  std::string ProgrammeTitle(const std::string& code) const;

  const CStationData& data_;
  CMessageBoard& board_;
  const CStationClock& clock_;
  CHttpSite& site_;
};

}  // namespace station
