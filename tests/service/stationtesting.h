#pragma once
// The program's service configuration for a running demo station.
#include <chrono>

#include "serviceconfig.h"
#include "servicetesting.h"
#include "stationprocess.h"

// The program's network layer keeps connections open, which the station
// waits out for seconds when asked to stop; the tests do not wait for it.
constexpr std::chrono::milliseconds kQuickStop{300};

inline TServiceConfig ConfigOf(const tobri::test::CStationProcess& station) {
  TServiceConfig config;
  config.serviceHost = station.ServiceHost();
  config.signonHost = station.SignOnHost();
  config.domain = "127.0.0.1";
  return config;
}
