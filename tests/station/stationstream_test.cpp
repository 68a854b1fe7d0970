// The live channels as MMS over HTTP: the framing on the wire, and both
// channels played by two real clients, libVLC in this process and the
// ffmpeg program, with the recorded sound measured.
#include "bytes.h"
#include "loopback.h"
#include "stationprocess.h"
#include "toneanalysis.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vlc/vlc.h>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

using tobri::test::AnalyseTone;
using tobri::test::CStationProcess;
using tobri::test::TToneReport;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// The sample rate of every recording: the libVLC audio format, ffmpeg's -ar and the tone analysis
// all use it.
constexpr int kRate = 16000;
// This also sets ffmpeg's -t and the length of libVLC's wait, 10.5 * 16000 = 168000 samples.
constexpr double kSeconds = 10.5;  // at least ten seconds of sound per client

// One connection to the stream port, read for a while.
struct TListener {
  std::string head;  // HTTP response head
  std::string body;  // the framed stream
  bool closedByServer = false;

  TListener(int port, const std::string& path, bool play, std::chrono::milliseconds wait) {
    const int fd = ConnectLoopback(port);
    if (fd < 0) return;
    std::string req = "GET " + path +
                      " HTTP/1.0\r\nAccept: */*\r\nUser-Agent: NSPlayer/4.1.0.3856\r\n"
                      "Pragma: no-cache,rate=1.000000,stream-time=0,stream-offset=0:0,request-context=1,"
                      "max-duration=0\r\nPragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\n";
    if (play)
      req +=
          "Pragma: xPlayStrm=1\r\nPragma: stream-switch-count=2\r\nPragma: stream-switch-entry=ffff:1:0 ffff:2:0\r\n";
    req += "Connection: Close\r\n\r\n";
    [[maybe_unused]] ssize_t sent = send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    const auto deadline = Clock::now() + wait;
    std::string all;
    while (Clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      // Short polls let the loop check the deadline often.
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[65536];
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) {
        closedByServer = true;
        break;
      }
      all.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    // Splits at the first blank line; without one, head and body stay empty even if bytes came.
    const size_t end = all.find("\r\n\r\n");
    if (end != std::string::npos) {
      head = all.substr(0, end + 4);
      body = all.substr(end + 4);
    }
  }
};

struct TChunk {
  uint16_t type = 0;
  uint32_t sequence = 0;
  std::string payload;
};

// Splits the framed stream; fails the test on a malformed chunk.
std::vector<TChunk> Chunks(const std::string& body) {
  std::vector<TChunk> out;
  const auto* p = reinterpret_cast<const uint8_t*>(body.data());
  size_t at = 0;
  // Layout read here: type at 0, length of the rest at 2, sequence at 4, the length again at 10,
  // payload from 12. The payload is rest - 8 bytes long.
  while (at + 4 <= body.size()) {
    const uint16_t type = static_cast<uint16_t>(station::ReadLe(p + at, 2));
    const size_t rest = station::ReadLe(p + at + 2, 2);
    if (at + 4 + rest > body.size()) break;  // cut off by the end of the recording
    // The eight bytes from offset 4 to 11 come before the payload, so rest must cover them.
    EXPECT_GE(rest, 8u);
    EXPECT_EQ(station::ReadLe(p + at + 10, 2), rest) << "the length is repeated";
    out.push_back({type, static_cast<uint32_t>(station::ReadLe(p + at + 4, 4)), body.substr(at + 12, rest - 8)});
    at += 4 + rest;
  }
  return out;
}

class StationStream : public ::testing::Test {
 protected:
  // One station process for the whole suite, started before the first test and deleted after the
  // last, so every test here talks to the same station.
  static void SetUpTestSuite() { station_ = new CStationProcess(); }
  static void TearDownTestSuite() {
    delete station_;
    station_ = nullptr;
  }
  static CStationProcess* station_;
};
CStationProcess* StationStream::station_ = nullptr;

// libVLC in this process, sound and pictures taken through its callbacks.
class CVlcRecorder {
 public:
  // Sound reaches Play as native-endian 16-bit mono at kRate. With video, pictures go through
  // Setup, Lock and Display into frame_. The Playing, EndReached and EncounteredError events all
  // go to OnEvent.
  CVlcRecorder(libvlc_instance_t* vlc, const std::string& url, bool video) {
    libvlc_media_t* media = libvlc_media_new_location(vlc, url.c_str());
    player_ = libvlc_media_player_new_from_media(media);
    // The player holds its own reference to the media, so the media can be released here.
    libvlc_media_release(media);
    libvlc_audio_set_callbacks(player_, &CVlcRecorder::Play, nullptr, nullptr, nullptr, nullptr, this);
    libvlc_audio_set_format(player_, "S16N", kRate, 1);
    if (video) {
      libvlc_video_set_format_callbacks(player_, &CVlcRecorder::Setup, nullptr);
      libvlc_video_set_callbacks(player_, &CVlcRecorder::Lock, nullptr, &CVlcRecorder::Display, this);
    }
    auto* events = libvlc_media_player_event_manager(player_);
    libvlc_event_attach(events, libvlc_MediaPlayerPlaying, &CVlcRecorder::OnEvent, this);
    libvlc_event_attach(events, libvlc_MediaPlayerEndReached, &CVlcRecorder::OnEvent, this);
    libvlc_event_attach(events, libvlc_MediaPlayerEncounteredError, &CVlcRecorder::OnEvent, this);
  }
  ~CVlcRecorder() {
    // Stopping first ends the callbacks before the player is released and this object's members go
    // away.
    libvlc_media_player_stop(player_);
    libvlc_media_player_release(player_);
  }

  void Start() {
    // started_ is set before play, so PlayingAfter counts from this call.
    started_ = Clock::now();
    libvlc_media_player_play(player_);
  }
  // Waits until `seconds` of sound have arrived, the stream ended, or the
  // time limit passed.
  void Wait(double seconds, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    // Wakes once 168000 samples for 10.5 s have arrived, or on an end or error event, or at the
    // limit.
    changed_.wait_for(lock, limit, [&] { return samples_.size() >= seconds * kRate || ended_; });
    libvlc_video_get_size(player_, 0, &visibleWidth_, &visibleHeight_);
    // Pausing stops further samples, so later Samples calls return a fixed recording.
    libvlc_media_player_set_pause(player_, 1);
  }
  std::vector<int16_t> Samples() {
    std::lock_guard lock(mutex_);
    return samples_;
  }
  int PtsJumps() const { return ptsJumps_; }
  bool Ended() const { return ended_; }
  int Frames() const { return frames_; }
  // The picture as the stream carries it (decoder buffers may be taller).
  unsigned Width() const { return visibleWidth_; }
  unsigned Height() const { return visibleHeight_; }
  double PlayingAfter() const { return playingAfter_; }

 private:
  static void Play(void* self, const void* samples, unsigned count, int64_t pts) {
    auto* r = static_cast<CVlcRecorder*>(self);
    std::lock_guard lock(r->mutex_);
    // Each buffer should start where the previous one ended.
    if (r->nextPts_ != 0 && std::llabs(pts - r->nextPts_) > 100000) ++r->ptsJumps_;
    // For example, 1024 samples at 16000 Hz last 64000 µs, so the next buffer is expected 64 ms
    // later.
    r->nextPts_ = pts + static_cast<int64_t>(count) * 1000000 / kRate;
    const auto* s = static_cast<const int16_t*>(samples);
    r->samples_.insert(r->samples_.end(), s, s + count);
    r->changed_.notify_all();
  }
  static unsigned Setup(void** self, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                        unsigned* lines) {
    auto* r = static_cast<CVlcRecorder*>(*self);
    r->width_ = *width;
    r->height_ = *height;
    // RV32 is four bytes a pixel in one plane, so the pitch is width * 4 and the buffer is pitch *
    // height bytes.
    std::memcpy(chroma, "RV32", 4);
    pitches[0] = *width * 4;
    lines[0] = *height;
    r->frame_.resize(static_cast<size_t>(pitches[0]) * lines[0]);
    // The number of picture buffers set up, one here.
    return 1;
  }
  static void* Lock(void* self, void** planes) {
    planes[0] = static_cast<CVlcRecorder*>(self)->frame_.data();
    // Every picture is written into the same frame_; the null picture id is ignored by Display.
    return nullptr;
  }
  static void Display(void* self, void*) { ++static_cast<CVlcRecorder*>(self)->frames_; }
  static void OnEvent(const libvlc_event_t* e, void* self) {
    auto* r = static_cast<CVlcRecorder*>(self);
    std::lock_guard lock(r->mutex_);
    // Playing records the start-up time; an end and an error both mark the stream ended.
    if (e->type == libvlc_MediaPlayerPlaying)
      r->playingAfter_ = std::chrono::duration<double>(Clock::now() - r->started_).count();
    else
      r->ended_ = true;
    r->changed_.notify_all();
  }

  libvlc_media_player_t* player_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int16_t> samples_;
  std::vector<char> frame_;
  int64_t nextPts_ = 0;
  std::atomic<int> ptsJumps_{0};
  std::atomic<bool> ended_{false};
  std::atomic<int> frames_{0};
  std::atomic<unsigned> width_{0}, height_{0};
  unsigned visibleWidth_ = 0, visibleHeight_ = 0;
  Clock::time_point started_;
  // Stays -1 until the Playing event arrives.
  double playingAfter_ = -1;
};

// The ffmpeg program as a client: decoded sound to a pipe, pictures (if
// any) counted with framecrc.
struct TFfmpegRecording {
  std::vector<int16_t> samples;
  int frames = 0;
  int exitCode = -1;
  double firstSoundAfter = -1;

  TFfmpegRecording(const std::string& url, const std::string& crcFile) {
    // Only sound goes to the pipe: mono, kRate, raw s16le, cut after kSeconds, with
    // aresample=async=1 keeping the sound aligned to its timestamps.
    std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -i '" + url + "' -map 0:a -t " +
                      std::to_string(kSeconds) + " -ac 1 -ar " + std::to_string(kRate) +
                      " -af aresample=async=1 -f s16le pipe:1";
    // With a crc file, the video goes to a second output in framecrc form, with one line per
    // frame.
    if (!crcFile.empty()) cmd += " -map 0:v -t " + std::to_string(kSeconds) + " -f framecrc -y '" + crcFile + "'";
    const auto t0 = Clock::now();
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return;
    int16_t buf[4096];
    size_t n = 0;
    while ((n = fread(buf, sizeof buf[0], 4096, pipe)) > 0) {
      // Time from popen to the first read that brought sound.
      if (firstSoundAfter < 0) firstSoundAfter = std::chrono::duration<double>(Clock::now() - t0).count();
      samples.insert(samples.end(), buf, buf + n);
    }
    const int status = pclose(pipe);
    // A process ended by a signal counts as -1.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Only video is mapped into the framecrc file, so each line starting with "0," is one picture.
    if (!crcFile.empty()) {
      std::ifstream in(crcFile);
      std::string line;
      while (std::getline(in, line)) frames += line.rfind("0,", 0) == 0;
    }
  }
};

void ExpectTone(const std::string& who, const std::vector<int16_t>& samples, double hz) {
  const TToneReport r = AnalyseTone(samples, kRate);
  EXPECT_GE(r.seconds, 10.0) << who;
  // A 2% tolerance: 440 Hz must read within 8.8 Hz, and 1000 Hz within 20 Hz.
  EXPECT_NEAR(r.frequency, hz, hz * 0.02) << who;
  // The tone's RMS is about 0.09; a gap would show as a silent block.
  EXPECT_GT(r.quietestBlockRms, 0.03) << who << ": a gap in the sound";
  std::printf("[ measure  ] %s: %.2f s of sound at %.1f Hz, quietest 50 ms block RMS %.3f\n", who.c_str(), r.seconds,
              r.frequency, r.quietestBlockRms);
}

}  // namespace

TEST_F(StationStream, DescribeRequestGetsTheHeaderOnly) {
  TListener l(station_->StreamPort(), "/L-FM_300k", false, 3s);
  EXPECT_EQ(l.head.rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
  EXPECT_NE(l.head.find("Content-Type: application/vnd.ms.wms-hdr.asfv1\r\n"), std::string::npos);
  EXPECT_NE(l.head.find("Pragma: features=\"broadcast\"\r\n"), std::string::npos);
  EXPECT_NE(l.head.find("Pragma: client-id="), std::string::npos);
  EXPECT_NE(l.head.find("\r\nDate: "), std::string::npos);
  // The station closes after sending the header.
  EXPECT_TRUE(l.closedByServer);
  const auto chunks = Chunks(l.body);
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].type, 0x4824);
  EXPECT_EQ(chunks[0].payload.substr(0, 4), "\x30\x26\xB2\x75") << "the ASF Header Object";
}

TEST_F(StationStream, UnknownChannelIsNotFound) {
  TListener l(station_->StreamPort(), "/L-AM_300k", true, 2s);
  EXPECT_EQ(l.head.rfind("HTTP/1.0 404", 0), 0u);
  EXPECT_TRUE(l.closedByServer);
}

TEST_F(StationStream, ListenersShareOneLiveBroadcastPacedInRealTime) {
  std::this_thread::sleep_for(1s);  // some burst on air
  std::unique_ptr<TListener> early;
  // `early` listens for 4 s from now, and `late` joins 1.5 s later for 2.5 s, so both stop at
  // about the same time.
  std::thread first([&] { early = std::make_unique<TListener>(station_->StreamPort(), "/L-VFM_300k", true, 4s); });
  std::this_thread::sleep_for(1500ms);
  TListener late(station_->StreamPort(), "/L-VFM_300k", true, 2500ms);
  first.join();
  ASSERT_NE(early->head.find("Content-Type: application/x-mms-framed\r\n"), std::string::npos);
  const auto a = Chunks(early->body), b = Chunks(late.body);
  ASSERT_GT(a.size(), 20u);
  ASSERT_GT(b.size(), 20u);
  EXPECT_EQ(a[0].type, 0x4824);
  EXPECT_EQ(b[0].type, 0x4824);
  // Both listeners start with the same header chunk.
  EXPECT_EQ(a[0].payload, b[0].payload);
  // The same sequence number carries the same packet for everyone.
  std::map<uint32_t, std::string> seen;
  for (size_t i = 1; i < a.size(); ++i) {
    EXPECT_EQ(a[i].type, 0x4424);
    EXPECT_EQ(a[i].payload.size(), 3200u);
    // a[1] is the first data chunk, so continuity is checked from a[2] on.
    if (i > 1) {
      EXPECT_EQ(a[i].sequence, a[i - 1].sequence + 1) << "no chunk missing";
    }
    seen[a[i].sequence] = a[i].payload;
  }
  int shared = 0;
  for (size_t i = 1; i < b.size(); ++i)
    if (auto it = seen.find(b[i].sequence); it != seen.end()) {
      EXPECT_EQ(it->second, b[i].payload);
      ++shared;
    }
  // More than 20 sequence numbers heard by both listeners must carry identical packets.
  EXPECT_GT(shared, 20);
  // Paced, not flooded: about the burst plus the time listened (video
  // channel near 300 kbit/s, so 4 s of listening stay well under 400 KB).
  EXPECT_LT(early->body.size(), 400u * 1024);
  // At 300 kbit/s, 4 s is about 150 KB plus the burst, so over 100 KB shows real data flowed.
  EXPECT_GT(early->body.size(), 100u * 1024);
}

TEST_F(StationStream, BothChannelsPlayWithoutGapsInLibVlcAndFfmpeg) {
  const std::string fm = "mmsh://" + station_->StreamHost() + "/L-FM_300k";
  const std::string vfm = "mmsh://" + station_->StreamHost() + "/L-VFM_300k";
  // libVLC ends streams of the form it cannot play, so the two libVLC
  // players and the two ffmpeg processes all run at once.
  std::unique_ptr<TFfmpegRecording> ffFm, ffVfm;
  // Each ffmpeg run blocks its thread for about kSeconds of stream while libVLC plays below.
  std::thread ff1([&] { ffFm = std::make_unique<TFfmpegRecording>(fm, ""); });
  std::thread ff2([&] { ffVfm = std::make_unique<TFfmpegRecording>(vfm, "vfm.framecrc"); });

  const char* args[] = {"--quiet", "--no-xlib", "--no-video-title-show"};
  // Options so that pictures go only to the callbacks and nothing needs a display.
  libvlc_instance_t* vlc = libvlc_new(3, args);
  ASSERT_NE(vlc, nullptr);
  {
    // The scope makes both players be released before the libVLC instance.
    CVlcRecorder vlcFm(vlc, fm, false), vlcVfm(vlc, vfm, true);
    vlcFm.Start();
    vlcVfm.Start();
    // Each Wait returns after 10.5 s of sound, an end, or 30 s.
    vlcFm.Wait(kSeconds, 30s);
    vlcVfm.Wait(kSeconds, 30s);
    EXPECT_FALSE(vlcFm.Ended());
    EXPECT_FALSE(vlcVfm.Ended());
    EXPECT_EQ(vlcFm.PtsJumps(), 0);
    EXPECT_EQ(vlcVfm.PtsJumps(), 0);
    ExpectTone("libVLC FM", vlcFm.Samples(), 440);
    ExpectTone("libVLC visual FM", vlcVfm.Samples(), 1000);
    // The stream's own picture size, read in Wait, not the decoder's buffer size.
    EXPECT_EQ(vlcVfm.Width(), 320u);
    EXPECT_EQ(vlcVfm.Height(), 240u);
    // 10.5 s at 25 pictures a second is about 262; 200 leaves room for start-up.
    EXPECT_GE(vlcVfm.Frames(), 200) << "25 pictures a second";
    std::printf("[ measure  ] libVLC playing after %.3f s (FM), %.3f s (visual FM); %d pictures\n",
                vlcFm.PlayingAfter(), vlcVfm.PlayingAfter(), vlcVfm.Frames());
  }
  libvlc_release(vlc);

  ff1.join();
  ff2.join();
  EXPECT_EQ(ffFm->exitCode, 0);
  EXPECT_EQ(ffVfm->exitCode, 0);
  ExpectTone("ffmpeg FM", ffFm->samples, 440);
  ExpectTone("ffmpeg visual FM", ffVfm->samples, 1000);
  // About 262 are expected; 250 allows for a few lost at the start or end.
  EXPECT_GE(ffVfm->frames, 250) << "10.5 s of 25 pictures a second";
  std::printf("[ measure  ] ffmpeg first sound after %.3f s (FM), %.3f s (visual FM)\n", ffFm->firstSoundAfter,
              ffVfm->firstSoundAfter);
}
