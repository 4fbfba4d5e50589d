// Uploads one file to an upload node the way a meeting client does, through the engine's upload
// service, for tests of other processes:
//   corvane_upload_file NODE_HOST:PORT USER_ID SITE_ID MEETING_ID FILE
// It prints "uploaded <status>" (2 done, -1 failed) and exits 0 only when the node took the file;
// without an answer within a minute it prints "uploaded 0".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "engine/upload/upload_service.h"

namespace {

class Ends : public IUploadServiceSink {
 public:
  void OnUploadStatus(const std::string&, int status, int) override {
    if (status == 2 || status == -1) ended = status;
  }
  int ended = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: corvane_upload_file NODE_HOST:PORT USER_ID SITE_ID MEETING_ID FILE\n");
    return 2;
  }
  char* end = nullptr;
  const long long user = std::strtoll(argv[2], &end, 10);
  if (*end) return 2;
  const long long site = std::strtoll(argv[3], &end, 10);
  if (*end) return 2;
  CThreadManager::Instance();
  Ends ends;
  {
    CUploadService service(&ends, "", user, site, argv[4], static_cast<ServiceType>(3), argv[1]);
    service.Upload(argv[5], 1, 1, "");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (ends.ended == 0 && std::chrono::steady_clock::now() < deadline) {
      HeartBeat();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  for (int i = 0; i < 20; ++i) HeartBeat();
  std::printf("uploaded %d\n", ends.ended);
  std::fflush(stdout);
  return ends.ended == 2 ? 0 : 1;
}
