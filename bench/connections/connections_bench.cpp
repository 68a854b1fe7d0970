// connections-bench [SECONDS] [qt]: requests given up at their limit, over
// and over for SECONDS (default 300), against three servers on loopback
// that misbehave: a header that never ends (64 MiB/s of field lines), a body
// that trickles (a byte every 5 s) and silence after the request. Each
// round sends each server a request of each of the program's clients:
// Wirel with the time request's 2 s limit, the downloader with a 2 s limit,
// and the headless navigator stopped after 2 s, as the call that navigates
// stops it at its limit. Every minute it prints the requests so far, this
// process's TCP sockets to those servers, the connections the servers still
// see open, and the resident memory; at the end, for sockets and memory,
// the rise of a straight line fitted through the minutes and whether that is
// growth beyond noise.
//
// With "qt" the same rounds go through one bare QNetworkAccessManager, each
// request aborted at its 2 s limit as the program's requests were before
// they got connections of their own: the reference the figures are read
// against.
// Scratch files go to bench-scratch/connections/ beside this program.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "benchscratch.h"
#include "downloader.h"
#include "misbehavingserver.h"
#include "processfigures.h"
#include "tcpsockets.h"
#include "trend.h"
#include "webnavigator.h"
#include "wirel.h"

namespace {

constexpr int kLimitMs = 2000;
constexpr int kFloodPace = 64 << 20;
constexpr int kSampleEveryMs = 60 * 1000;
constexpr int kDefaultSeconds = 300;
// Wirel, the downloader and the navigator.
constexpr int kClients = 3;

using Request = std::function<void(const std::string& url)>;

void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

std::vector<Request> OurClients(const std::string& folder) {
  return {
      [](const std::string& url) {
    CWirel wirel;
    wirel.SetTimeout(kLimitMs);
    std::string headers, body;
    wirel.SendRequest(0, url.c_str(), "", headers, body);
      },
      [folder](const std::string& url) {
    CDownloader::TLimits limits;
    limits.totalMs = kLimitMs;
    CDownloader::Download(QString::fromStdString(url), QString::fromStdString(folder + "/page"), limits);
  },
      [](const std::string& url) {
    CWebNavigator navigator([](const std::string&, const std::string&) {});
    navigator.Navigate(url);
    Wait(kLimitMs);
    navigator.Stop();
      },
      };
}

// As many requests a round as ours make, each aborted at the limit.
std::vector<Request> BareQtClients(int count) {
  static QNetworkAccessManager* manager = new QNetworkAccessManager(QCoreApplication::instance());
  Request request = [](const std::string& url) {
    QNetworkRequest get(QUrl(QString::fromStdString(url)));
    get.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    get.setTransferTimeout(kLimitMs);
    QNetworkReply* reply = manager->get(get);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] { reply->readAll(); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    reply->abort();
    reply->deleteLater();
  };
  return std::vector<Request>(count, request);
}

struct TSample {
  double minutes = 0;
  long requests = 0;
  int sockets = 0;
  int open = 0;
  double rssMiB = 0;
};

struct TServers {
  std::vector<std::unique_ptr<CMisbehavingServer>> all;
  TServers() {
    CMisbehavingServer::TPace flood;
    flood.headerBytesPerSecond = kFloodPace;
    all.push_back(std::make_unique<CMisbehavingServer>(CMisbehavingServer::kEndlessHeader, flood));
    all.push_back(std::make_unique<CMisbehavingServer>(CMisbehavingServer::kTricklingBody));
    all.push_back(std::make_unique<CMisbehavingServer>(CMisbehavingServer::kSilent));
  }
  TSample Sample(const QElapsedTimer& clock, long requests) const {
    TSample s;
    s.minutes = clock.elapsed() / 60000.0;
    s.requests = requests;
    for (const auto& server : all) {
      s.sockets += OwnTcpSockets(server->Port());
      s.open += server->Open();
    }
    s.rssMiB = ProcessFigures(getpid()).rssMiB;
    return s;
  }
};

void PrintSample(const TSample& s) {
  std::printf("%7.1f %9ld %8d %13d %9.1f\n", s.minutes, s.requests, s.sockets, s.open, s.rssMiB);
  std::fflush(stdout);
}

void PrintTrend(const char* name, const char* unit, const std::vector<TSample>& samples,
                double (*figure)(const TSample&), double noiseUnit) {
  std::vector<double> x, y;
  for (const TSample& s : samples) x.push_back(s.minutes), y.push_back(figure(s));
  const TTrend t = Fit(x, y);
  std::printf("%-8s start %7.1f, end %7.1f %s; fitted rise %+7.2f, scatter %6.2f: grows: %s\n", name, y.front(),
              y.back(), unit, t.rise, t.scatter, t.Grows(noiseUnit) ? "YES" : "no");
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : kDefaultSeconds;
  const bool bareQt = argc > 2 && std::strcmp(argv[2], "qt") == 0;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: %s [SECONDS] [qt]\n", argv[0]);
    return 2;
  }
  const std::string folder = BenchScratch("connections").string();
  QCoreApplication app(argc, argv);
  const TServers servers;
  const std::vector<Request> clients = bareQt ? BareQtClients(kClients) : OurClients(folder);
  std::printf("connections-bench: %s, %d s; endless header at %d MiB/s, a trickle, silence; %d ms limit\n",
              bareQt ? "bare QNetworkAccessManager (reference)" : "Wirel, downloader, navigator", seconds,
              kFloodPace >> 20, kLimitMs);
  std::printf("minutes  requests  sockets  open(server)   RSS MiB\n");

  QElapsedTimer clock;
  clock.start();
  long requests = 0;
  // Start-up's own memory is not growth: the line is fitted from the first
  // minute on.
  PrintSample(servers.Sample(clock, 0));
  std::vector<TSample> samples;
  qint64 nextSample = kSampleEveryMs;
  while (clock.elapsed() < seconds * 1000LL) {
    for (const auto& server : servers.all) {
      for (const Request& request : clients) {
        request(server->Url("/page"));
        ++requests;
        if (clock.elapsed() >= nextSample) {
          samples.push_back(servers.Sample(clock, requests));
          PrintSample(samples.back());
          nextSample += kSampleEveryMs;
        }
      }
    }
  }
  samples.push_back(servers.Sample(clock, requests));
  PrintSample(samples.back());
  if (samples.size() < 2) return 0;
  PrintTrend(
      "sockets", "", samples, [](const TSample& s) { return static_cast<double>(s.sockets); }, 1.0);
  PrintTrend(
      "RSS", "MiB", samples, [](const TSample& s) { return s.rssMiB; }, 1.0);
  return 0;
}
