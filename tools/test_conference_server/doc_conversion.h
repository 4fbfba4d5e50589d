// DocConversion: turns an uploaded file into document pages for the test server, on one worker
// thread of its own. A PDF is read with pdfinfo (page count and sizes in points) and drawn with
// pdftoppm as JPEG (quality 85, the longer side 1600 pixels); doc, docx, txt, ppt and pptx go
// through soffice (headless, a throwaway profile) to PDF first; png, jpg, jpeg and bmp make one
// page, turned into JPEG by convert, its size in points its size in pixels. Every child process
// runs with a time limit and without a shell; more than 500 pages fail the conversion. A failed
// conversion yields no pages and says why.
//
// Threads: Queue from the owner's thread; the work runs on the worker; Deliver, called by the
// owner's thread (the engine main thread of the server), runs the finished conversions' callbacks
// there. Ownership: the owner; the destructor waits for the conversion under way and drops the rest.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane_test {

class DocConversion {
 public:
  static constexpr int kMaxPages = 500;
  static constexpr int kChildSeconds = 120;
  static constexpr int kLongerSide = 1600;

  struct Page {
    uint32_t widthPt = 0;
    uint32_t heightPt = 0;
    uint32_t widthPx = 0;
    uint32_t heightPx = 0;
    std::string jpeg;
  };
  struct Result {
    bool ok = false;
    std::string why;       // when not ok
    uint32_t docType = 0;  // pdf 7, ppt and pptx 1, doc and docx 2, txt 3, pictures 5
    std::vector<Page> pages;
    int64_t convertersMs = 0;  // of the conversion's time, what its child processes took
  };
  using Done = std::function<void(const Result&)>;

  DocConversion();
  ~DocConversion();

  // Queues a file of that extension (lower case, no dot); done runs in Deliver once converted.
  // delayMs holds the conversion back that long first.
  void Queue(const std::string& path, const std::string& extension, Done done, int delayMs = 0);
  // Runs the callbacks of the conversions that finished; the number run.
  int Deliver();
  // Conversions queued or under way.
  size_t Pending() const;

  // The conversion itself, in the calling thread; work is an empty folder for its files.
  static Result Convert(const std::string& path, const std::string& extension, const std::string& work);
  static uint32_t DocTypeOf(const std::string& extension);
  // Runs argv (no shell) for at most seconds, its standard output into out; true when it exits 0.
  static bool Run(const std::vector<std::string>& argv, std::string* out, int seconds = kChildSeconds);

 private:
  struct Job {
    std::string path;
    std::string extension;
    Done done;
    int delayMs = 0;
  };
  void Work();

  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<Job> m_jobs;
  std::vector<std::pair<Done, Result>> m_finished;
  size_t m_running = 0;
  bool m_stop = false;
  std::thread m_worker;
};

}  // namespace corvane_test
