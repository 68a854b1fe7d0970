// tobri-station: the demo broadcaster on loopback. A radio web site, the
// member sign-on site and the live channels as MMS over HTTP.
#include "asfmedia.h"
#include "httpsite.h"
#include "livechannel.h"
#include "messageboard.h"
#include "mmsrelay.h"
#include "signonservice.h"
#include "stationclock.h"
#include "stationconfig.h"
#include "stationdata.h"
#include "webservice.h"

#include <pthread.h>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>

using namespace station;

namespace {

int Fail(const std::string& message) {
  std::cerr << "tobri-station: " << message << "\n";
  return 1;
}

bool SetClock(const CStationConfig& config, CStationClock& clock, std::string& error) {
  if (config.clockStart) {
    auto start = CStationClock::Parse(*config.clockStart);
    if (!start) {
      error = "bad --clock value \"" + *config.clockStart + "\" (want \"YYYY-MM-DD hh:mm:ss\")";
      return false;
    }
    clock.SetStart(*start + std::chrono::seconds(config.clockOffset), config.clockFrozen);
  } else {
    clock.SetOffset(std::chrono::seconds(config.clockOffset), config.clockFrozen);
  }
  return true;
}

// Every "<name>.asf" of the media folder is on air as "/<name>".
bool AddChannels(const std::string& mediaDir, CMmsRelay& relay, std::string& error) {
  std::error_code ec;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(mediaDir, ec)) {
    if (entry.path().extension() != ".asf") continue;
    auto media = CAsfMedia::Load(entry.path().string(), error);
    if (!media) return false;
    relay.AddChannel(std::make_unique<CLiveChannel>("/" + entry.path().stem().string(), media));
    ++count;
  }
  if (count == 0) {
    error = "no channel media (*.asf) in " + mediaDir;
    return false;
  }
  return true;
}

// Until SIGTERM or SIGINT: SIGUSR1 takes the stream off the air and SIGUSR2
// puts it back, each told by a line on the standard output, so a test can
// drop the stream under a player while the web sites stay up.
void ServeUntilStopped(const sigset_t& signals, CMmsRelay& relay) {
  for (;;) {
    int signal = 0;
    sigwait(&signals, &signal);
    if (signal == SIGUSR1) {
      relay.TakeOffAir();
      std::cout << "tobri-station stream off" << std::endl;
    } else if (signal == SIGUSR2) {
      std::string error;
      if (relay.PutOnAir(error))
        std::cout << "tobri-station stream on" << std::endl;
      else
        std::cerr << "tobri-station: " << error << std::endl;
    } else {
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  CStationConfig config;
  std::string error;
  if (!config.Parse(argc, argv, error)) return Fail(error + "\n" + CStationConfig::Usage());
  if (config.helpRequested) {
    std::cout << CStationConfig::Usage();
    return 0;
  }
  config.ApplyDefaults(argv[0]);

  // Signals are taken by sigwait below; every thread started from here on
  // inherits the blocked mask, so none of them is interrupted.
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2}) sigaddset(&signals, s);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  CStationClock clock;
  if (!SetClock(config, clock, error)) return Fail(error);
  CStationData data(config.dataDir);
  if (!data.Check(error)) return Fail(error);

  CMessageBoard board;
  CHttpSite serviceSite(clock, config.faults);
  CHttpSite signOnSite(clock, config.faults);
  CMmsRelay relay(clock, config.faults, std::chrono::milliseconds(config.jitterMs));
  if (!AddChannels(config.mediaDir, relay, error)) return Fail(error);
  if (!serviceSite.Listen(config.host, config.servicePort, error) ||
      !signOnSite.Listen(config.host, config.signOnPort, error) || !relay.Listen(config.host, config.streamPort, error))
    return Fail(error);

  const std::string serviceHost = config.host + ":" + std::to_string(serviceSite.Port());
  const std::string signOnHost = config.host + ":" + std::to_string(signOnSite.Port());
  const std::string streamHost = config.host + ":" + std::to_string(relay.Port());
  data.SetVariable("service_host", serviceHost);
  data.SetVariable("signon_host", signOnHost);
  data.SetVariable("stream_host", streamHost);
  data.SetVariable("stream_server", config.host);
  data.SetVariable("setup_version", config.setupVersion.value_or("2.01"));

  CWebService web(data, board, clock, serviceSite);
  web.Register();
  CSignOnService signOn(data, signOnSite);
  signOn.Register();

  // The radio web site once more over HTTPS, and the sign-on's HTTPS hop.
  std::unique_ptr<CHttpSite> secureSite;
  std::unique_ptr<CWebService> secureWeb;
  std::string secureHost;
  if (config.tlsPort) {
    const CHttpSite::TTls tls{config.tlsCert, config.tlsKey};
    secureSite = std::make_unique<CHttpSite>(clock, config.faults, &tls);
    if (!secureSite->Valid())
      return Fail("cannot read the certificate " + config.tlsCert + " or its key " + config.tlsKey);
    if (!secureSite->Listen(config.host, *config.tlsPort, error)) return Fail(error);
    secureHost = config.host + ":" + std::to_string(secureSite->Port());
    data.SetVariable("tls_host", secureHost);
    secureWeb = std::make_unique<CWebService>(data, board, clock, *secureSite);
    secureWeb->Register();
    signOn.UseSecureHop(*secureSite, secureHost);
    secureSite->Start();
  }

  serviceSite.Start();
  signOnSite.Start();
  relay.Start();
  std::cout << "tobri-station ready service=" << serviceHost << " signon=" << signOnHost << " stream=" << streamHost
            << (secureSite ? " tls=" + secureHost : std::string()) << std::endl;

  ServeUntilStopped(signals, relay);
  relay.Stop();
  if (secureSite) secureSite->Stop();
  serviceSite.Stop();
  signOnSite.Stop();
  std::cout << "tobri-station stopped" << std::endl;
  return 0;
}
