// A download's answers, one connection after another, as a server (honest or not) gives them:
// statuses, Content-Length, Content-Range, Accept-Ranges, bodies cut short and lost
// connections, into a file that may already hold part of the resource, or into memory. Every
// request asks for exactly the bytes held; percents stay within 100; a download ends once; and
// one that every answer told the truth about ends holding the resource. The HTTP client is the
// fake of fuzz/fake_http_client.h, so each connection opens at once and its answer comes from
// the input.
//
// Input: a byte of modes (bit 0: to a file, bit 1: retry when the first connection fails, bit
// 2: the file holds bytes that are not the resource's), a byte giving the resource's length
// (40 bytes a step), a byte of bytes already in the file, then answers of 8 bytes each: the
// status (modulo 6: 200, 206, 416, 404, 500, no connection), flags (bit 0: Content-Length, bit
// 1: Content-Range, bit 2: "Accept-Ranges: none", bit 3: a total of "*", bit 4: a lying range
// start, bit 5: a lying length, bit 6: the connection stays), the lying start and length (u16
// each) and the body's length (u16, within the resource).
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "engine/base/data_package.h"
#include "engine/base/result_codes.h"
#include "engine/base/smart_pointer.h"
#include "engine/http/http_get_file.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "fuzz/fake_http_client.h"
#include "fuzz/fuzz_clock.h"
#include "fuzz/scratch_folder.h"

using fuzz_clock::Check;
using fuzz_http::FakeClient;
using fuzz_http::g_opened;
using fuzz_http::g_opens;

namespace {

class Sink : public IHttpGetFileSink {
 public:
  void OnDownloadResult(int result, IHttpGetFile*) override {
    Check(results == 0);
    ++results;
    last = result;
  }
  void OnDownloadPercent(BYTE percent, IHttpGetFile*) override { Check(percent <= 100); }
  int results = 0;
  int last = 0;
};

std::string Resource(size_t length) {
  std::string r(length, '\0');
  for (size_t i = 0; i < length; ++i) r[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return r;
}

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::string ReadWhole(const std::string& path) {
  std::string out;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 8 * 64 + 3) return 0;
  static const fuzz_scratch::Folder folder("download-fuzz");
  static const std::string file = folder.File("resource");
  fuzz_clock::UseFakeClock();
  CThreadManager::Instance();
  const bool toFile = data[0] & 1;
  const std::string resource = Resource(1 + data[1] * 40u);
  const size_t prefill = std::min<size_t>(data[2], resource.size() - 1);
  const bool honestPrefill = !(data[0] & 4);
  remove(file.c_str());
  if (toFile && prefill) {
    FILE* f = fopen(file.c_str(), "wb");
    Check(f != nullptr);
    const std::string bytes = honestPrefill ? resource.substr(0, prefill) : std::string(prefill, '#');
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  bool allHonest = !toFile || !prefill || honestPrefill;
  Sink sink;
  {
    CSmartPointer<IHttpGetFile> download(CreateHttpGetFile());
    Check(download->Downlaod("http://files.example/file", &sink, toFile ? file : std::string(),
                             (data[0] & 2) != 0, FALSE) == 0);
    for (size_t at = 3; at + 8 <= size && sink.results == 0 && g_opened; at += 8) {
      FakeClient* client = g_opened;
      CSmartPointer<FakeClient> hold(client);  // the download may drop it inside a callback
      const int opens = g_opens;
      const uint8_t* a = data + at;
      static const int kStatus[] = {200, 206, 416, 404, 500, 0};
      const int status = kStatus[a[0] % 6];
      const uint8_t flags = a[1];
      if (status == 0) {
        client->m_sink->OnConnect(RV_ERROR_FAILURE, client);
      } else {
        client->m_sink->OnConnect(0, client);
        // Exactly the bytes held are asked for.
        const std::string held = toFile ? ReadWhole(file) : std::string();
        const size_t have = toFile ? held.size()
                                   : (download->GetFileData() ? download->GetFileData()->GetPackageLength() : 0);
        Check(client->m_request["RANGE"] == (have ? "bytes=" + std::to_string(have) + "-" : std::string()));
        const size_t asked = have;
        size_t start = status == 206 ? asked : 0;
        if (status == 206 && (flags & 16)) start = U16(a + 2);
        start = std::min(start, resource.size());
        size_t length = resource.size() - start;
        if (flags & 32) length = U16(a + 4);
        const size_t body = std::min<size_t>(U16(a + 6), resource.size() - start);
        client->m_status = status;
        if (flags & 1) client->m_answer["Content-Length"] = std::to_string(length);
        if (flags & 2)
          client->m_answer["Content-Range"] =
              "bytes " + std::to_string(start) + "-" + std::to_string(resource.size() - 1) + "/" +
              ((flags & 8) ? std::string("*") : std::to_string(resource.size()));
        if (flags & 4) client->m_answer["Accept-Ranges"] = "none";
        if (status == 200 || status == 206) {
          const bool honest = (flags & 1) && !(flags & 32) && (status == 200 || ((flags & 2) && start == asked)) &&
                              !(flags & 4);
          allHonest = allHonest && honest;
          const std::string bytes = resource.substr(start, body);
          // The body in two reads, the first one carrying the head.
          const size_t half = bytes.size() / 2;
          for (const std::string& part : {bytes.substr(0, half), bytes.substr(half)}) {
            if (!client->m_sink) break;
            CDataPackage pkg(static_cast<unsigned>(part.size()), part.data(), CDataPackage::DONT_DELETE,
                             static_cast<unsigned>(part.size()));
            client->m_sink->OnReceive(pkg, client);
          }
        } else if (client->m_sink) {
          CDataPackage empty(0);
          client->m_sink->OnReceive(empty, client);
        }
        if (client->m_sink && !(flags & 64)) client->m_sink->OnDisconnect(RV_ERROR_FAILURE, client);
      }
      // Time on: a connection that stays goes quiet past the watchdog, and is then lost at the
      // latest; a second later the reconnection or restart is due.
      fuzz_clock::g_nowUs += (flags & 64) ? 61000000 : 1100000;
      HeartBeat();
      if (g_opens == opens && g_opened && g_opened->m_sink) g_opened->m_sink->OnDisconnect(RV_ERROR_FAILURE, g_opened);
      fuzz_clock::g_nowUs += 1100000;
      HeartBeat();
    }
    if (sink.results && sink.last == 0 && allHonest) {
      const std::string held = toFile ? ReadWhole(file)
                                      : (download->GetFileData() ? download->GetFileData()->FlattenPackage() : "");
      Check(held == resource);
    }
    download->Cancel();
  }
  HeartBeat();
  g_opened = nullptr;
  CSystemClock::SetSource(nullptr);
  return 0;
}
