#pragma once
// The broadcaster's addresses, read from service.ini in the installation
// folder ("key=value" lines; "#" and ";" start comments; [sections] are
// ignored). Anything missing keeps its default, which points at the demo
// station on this machine.

#include <string>

struct TServiceConfig {
  std::string serviceHost = "127.0.0.1:8081";  // the radio web site
  std::string signonHost = "127.0.0.1:8082";   // the main web site (member sign-on)
  std::string domain = "127.0.0.1";            // pages of this domain are opened signed in
  std::string streamingServer = "127.0.0.1";   // the live channels, port 8080
  static constexpr const char* kDefaultCodePage = "CP949";
  std::string codePage = kDefaultCodePage;
  // The code_page that was named but is unknown (then codePage is the
  // default); empty when none was.
  std::string unknownCodePage;

  // Addresses on the two web sites; an empty path is the site's home page.
  std::string ServiceUrl(const std::string& path = std::string()) const { return "http://" + serviceHost + path; }
  std::string SignOnUrl(const std::string& path) const { return "http://" + signonHost + path; }
  // The broadcaster's schedule of programmes, on the main web site.
  std::string SchedulePageUrl() const { return SignOnUrl("/Schedule/Schedule_List.asp?category=004"); }

  // Reads `path`; returns false (keeping the defaults) when it cannot be read.
  bool Load(const std::string& path);
  // Reads "./service.ini" once and keeps it for the run.
  static const TServiceConfig& Current();
};
