// Command line of tobri-station.
#pragma once

#include "faultpolicy.h"

#include <optional>
#include <string>

namespace station {

class CStationConfig {
 public:
  std::string host = "127.0.0.1";
  int servicePort = 8081;      // the radio web site (service_host of service.ini)
  int signOnPort = 8082;       // the main web site (signon_host)
  int streamPort = 8080;       // fixed by the player's "mms://<server>:8080/..." form
  std::optional<int> tlsPort;  // the radio web site once more, over HTTPS
  std::string tlsCert;         // default: "station/tls/cert.pem" beside the program
  std::string tlsKey;          // default: "station/tls/key.pem"
  std::string dataDir;         // default: "station" beside the program
  std::string mediaDir;        // default: "station/media" beside the program
  std::optional<std::string> clockStart;
  long clockOffset = 0;
  bool clockFrozen = false;
  std::optional<std::string> setupVersion;
  CFaultPolicy faults;
  int jitterMs = 0;  // each listener's data packets held back 0..jitterMs

  // Fills the configuration; false with `error` set on a bad command line.
  bool Parse(int argc, char** argv, std::string& error);
  // Fills the folders left empty from the program's own location.
  void ApplyDefaults(const std::string& programPath);
  static std::string Usage();

  bool helpRequested = false;
};

}  // namespace station
