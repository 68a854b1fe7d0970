// One of the station's web sites on cpp-httplib, with what every response
// of the station shares: a Date header from the station's clock, and the
// faults asked for on the command line.
#pragma once

#include "faultpolicy.h"
#include "stationclock.h"

#include <httplib.h>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace station {

class CHttpSite {
 public:
  // With a certificate and key (PEM files) the site speaks HTTPS.
  struct TTls {
    std::string certFile;
    std::string keyFile;
  };
  CHttpSite(const CStationClock& clock, const CFaultPolicy& faults, const TTls* tls = nullptr);
  ~CHttpSite();
  CHttpSite(const CHttpSite&) = delete;
  CHttpSite& operator=(const CHttpSite&) = delete;

  httplib::Server& Server() { return *server_; }
  // The certificate or key could not be read.
  bool Valid() const { return server_->is_valid(); }
  // Binds; port 0 takes any free port.
  bool Listen(const std::string& host, int port, std::string& error);
  int Port() const { return port_; }
  void Start();
  void Stop();

  // Answers with `body` and its length. The body goes out through a
  // content provider: cpp-httplib would otherwise gzip text for clients
  // that accept it, and the player must get the bytes as they are. A
  // close-early fault on the path cuts the body half-way.
  void Send(const httplib::Request& req, httplib::Response& res, std::string body, const std::string& type) const;

 private:
  httplib::Server::HandlerResponse BeforeRouting(const httplib::Request& req, httplib::Response& res);

  const CStationClock& clock_;
  const CFaultPolicy& faults_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
};

}  // namespace station
