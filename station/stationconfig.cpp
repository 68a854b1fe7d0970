/*
 * Reads the command line into the configuration fields, one option at a time, and rejects unknown
 * options, missing values and out-of-range numbers with a message in `error`. Options that name a
 * failure add a rule to the fault policy instead of setting a field. ApplyDefaults runs afterwards
 * and fills every path that was left empty with a folder beside the running program.
 */
#include "stationconfig.h"

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace station {

namespace {

// Longer holds are no network any more, just an outage.
constexpr long kMaxJitterMs = 10000;

// The whole text must be a number from 0 to `most`: "80x", "", "-1" and values above `most` fail,
// as does strtol's saturated result on overflow. On failure `number` is left unchanged.
bool ReadNumber(const std::string& text, long most, int& number) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < 0 || v > most) return false;
  number = static_cast<int>(v);
  return true;
}

// Port 0 passes, meaning any free port.
bool ReadPort(const std::string& text, int& port) { return ReadNumber(text, 65535, port); }

}  // namespace

std::string CStationConfig::Usage() {
  return "usage: tobri-station [options]\n"
         "  --service-port N     radio web site port (default 8081; 0 = any free port)\n"
         "  --signon-port N      member sign-on site port (default 8082)\n"
         "  --stream-port N      MMS over HTTP streaming port (default 8080)\n"
         "  --data DIR           editable data folder (default: station/ beside the program)\n"
         "  --media DIR          channel media folder (default: station/media/ beside the program)\n"
         "  --clock TIME         start the clock at \"YYYY-MM-DD hh:mm:ss\" (UTC; add \" KST\" for\n"
         "                       the broadcaster's time)\n"
         "  --clock-offset SECS  run the clock SECS seconds ahead (negative: behind)\n"
         "  --freeze-clock       keep the clock standing at its start\n"
         "  --setup-version V    version offered by /info/setup_info.txt\n"
         "  --tls-port N         the radio web site over HTTPS as well (0 = any free port),\n"
         "                       and sign-ons pass an HTTPS hop that sets the member cookie\n"
         "  --tls-cert FILE      its certificate (default: station/tls/cert.pem beside the program,\n"
         "                       made for 127.0.0.1 at build time)\n"
         "  --tls-key FILE       its key (default: station/tls/key.pem)\n"
         "  --slow PATH          accept requests for PATH and never answer (repeatable)\n"
         "  --fail PATH          answer PATH with 500 Internal Server Error (repeatable)\n"
         "  --close-early PATH   cut PATH's body part-way (streams: after the first burst)\n"
         "                       PATH may end in * to match a prefix\n"
         "  --jitter MS          hold each listener's stream packets back irregularly, a random\n"
         "                       0 to MS milliseconds each, as a busy network does (default 0)\n"
         "On start it prints one line \"tobri-station ready service=HOST:PORT signon=HOST:PORT\n"
         "stream=HOST:PORT\" and stops on SIGTERM or SIGINT. SIGUSR1 takes the stream off the\n"
         "air (its port closes, listeners are dropped; the web sites stay up) and prints\n"
         "\"tobri-station stream off\"; SIGUSR2 puts it back and prints \"tobri-station stream on\".\n";
}

bool CStationConfig::Parse(int argc, char** argv, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Help stops parsing at once; later arguments are not checked.
    if (arg == "--help" || arg == "-h") {
      helpRequested = true;
      return true;
    }
    // This is the only option without a value.
    if (arg == "--freeze-clock") {
      clockFrozen = true;
      continue;
    }
    // Every other option, known or not, needs one more argument, even if that argument starts with
    // "--".
    if (i + 1 >= argc) {
      error = "missing value after " + arg;
      return false;
    }
    // The pre-increment makes the loop skip the value.
    const std::string value = argv[++i];
    bool ok = true;
    if (arg == "--service-port")
      ok = ReadPort(value, servicePort);
    else if (arg == "--signon-port")
      ok = ReadPort(value, signOnPort);
    else if (arg == "--stream-port")
      ok = ReadPort(value, streamPort);
    else if (arg == "--tls-port") {
      // tlsPort is assigned even when the value is bad; the error below makes Parse fail in that
      // case anyway.
      int port = 0;
      ok = ReadPort(value, port);
      tlsPort = port;
    } else if (arg == "--tls-cert")
      tlsCert = value;
    else if (arg == "--tls-key")
      tlsKey = value;
    else if (arg == "--data")
      dataDir = value;
    else if (arg == "--media")
      mediaDir = value;
    else if (arg == "--clock")
      clockStart = value;
    else if (arg == "--clock-offset") {
      char* end = nullptr;
      // strtol saturates at LONG_MIN or LONG_MAX on overflow, so those two values are rejected;
      // "-3600" runs the clock one hour behind.
      clockOffset = std::strtol(value.c_str(), &end, 10);
      ok = !value.empty() && *end == '\0' && clockOffset != LONG_MIN && clockOffset != LONG_MAX;
    } else if (arg == "--setup-version")
      setupVersion = value;
    else if (arg == "--slow")
      faults.Add(CFaultPolicy::EFault::kSlow, value);
    else if (arg == "--fail")
      faults.Add(CFaultPolicy::EFault::kFail, value);
    else if (arg == "--close-early")
      faults.Add(CFaultPolicy::EFault::kCloseEarly, value);
    else if (arg == "--jitter")
      ok = ReadNumber(value, kMaxJitterMs, jitterMs);
    else {
      error = "unknown option " + arg;
      return false;
    }
    // "--jitter 20000" gives "bad value for --jitter: 20000".
    if (!ok) {
      error = "bad value for " + arg + ": " + value;
      return false;
    }
  }
  return true;
}

void CStationConfig::ApplyDefaults(const std::string& programPath) {
  std::error_code ec;
  // /proc/self/exe resolves to the running binary; where it cannot be read, the program path is
  // made absolute against the current directory.
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) self = std::filesystem::absolute(programPath);
  // A program in /opt/x/bin gets its data in /opt/x/bin/station.
  const std::filesystem::path beside = self.parent_path() / "station";
  // Only empty fields are filled, so paths given on the command line win.
  if (dataDir.empty()) dataDir = beside.string();
  if (mediaDir.empty()) mediaDir = (beside / "media").string();
  if (tlsCert.empty()) tlsCert = (beside / "tls" / "cert.pem").string();
  if (tlsKey.empty()) tlsKey = (beside / "tls" / "key.pem").string();
}

}  // namespace station
