/*
 * Turns documents into JPEG pages by running command-line converters as child processes, one job
 * at a time on a worker thread. Queue adds a job, Work converts it in a temporary folder and
 * stores the result, and Deliver runs the callbacks on its caller's thread. Office files are made
 * into a PDF first and then take the PDF path; pictures go through a converter of their own.
 * m_lock guards the job and result lists, the running count and the stop flag, and is released
 * during a conversion.
 */
#include "tools/test_conference_server/doc_conversion.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace corvane_test {

namespace {

// The time the conversion under way in this thread has spent in its child processes.
thread_local std::chrono::steady_clock::duration t_inConverters{};

// A file that cannot be opened gives an empty string, which JpegSize then rejects.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

DocConversion::Result Failed(const std::string& why) {
  DocConversion::Result r;
  r.why = why;
  return r;
}

// A JPEG's pixel size from its first frame header; false when there is none.
bool JpegSize(const std::string& j, uint32_t& w, uint32_t& h) {
  size_t at = 2;
  // The furthest byte read below is at + 8, so this bound covers the marker, the length and both
  // sizes.
  while (at + 9 < j.size()) {
    if (static_cast<unsigned char>(j[at]) != 0xFF) return false;
    const auto marker = static_cast<unsigned char>(j[at + 1]);
    const size_t len = (static_cast<unsigned char>(j[at + 2]) << 8) | static_cast<unsigned char>(j[at + 3]);
    // C4, C8 and CC lie in the range of the frame headers but are not frame headers, so they are
    // skipped like other segments.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // Height comes before width, high byte first: 04 38 is 1080.
      h = (static_cast<unsigned char>(j[at + 5]) << 8) | static_cast<unsigned char>(j[at + 6]);
      w = (static_cast<unsigned char>(j[at + 7]) << 8) | static_cast<unsigned char>(j[at + 8]);
      return w > 0 && h > 0;
    }
    // The length counts its own two bytes but not the marker's two: a segment at 2 with length 16
    // is followed by one at 20.
    at += 2 + len;
  }
  return false;
}

// The JPEG files a converter wrote into work under prefix, in page order.
std::vector<std::string> PageFiles(const std::string& work, const std::string& prefix) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(work, ec)) {
    const std::string name = entry.path().filename().string();
    // Both ends of the name are checked because work can also hold the PDF made from an office
    // file: page.pdf has the prefix but not the ending.
    if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0)
      files.push_back(entry.path().string());
  }
  // pdftoppm pads the page numbers to one width, so the names sort in page order.
  std::sort(files.begin(), files.end());
  return files;
}

// r.pages must already have its expected size. Files are paired with pages by position, and too
// few or too many of them fail the whole result.
bool ReadPages(const std::vector<std::string>& files, DocConversion::Result& r) {
  for (size_t i = 0; i < files.size() && i < r.pages.size(); ++i) {
    DocConversion::Page& page = r.pages[i];
    page.jpeg = ReadFile(files[i]);
    if (!JpegSize(page.jpeg, page.widthPx, page.heightPx)) return false;
  }
  return files.size() == r.pages.size();
}

DocConversion::Result ConvertPdf(const std::string& path, const std::string& work) {
  // One reading gives the count and the sizes of up to the most pages taken (pdfinfo stops at
  // the last page).
  std::string info;
  if (!DocConversion::Run({"pdfinfo", "-f", "1", "-l", std::to_string(DocConversion::kMaxPages), path}, &info))
    return Failed("pdfinfo cannot read the file");
  std::smatch m;
  if (!std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) return Failed("pdfinfo names no page count");
  const long count = std::stol(m[1]);
  if (count < 1) return Failed("no page");
  // A longer document is refused, not cut short; the count is the document's total even though -l
  // limits the sizes listed.
  if (count > DocConversion::kMaxPages) return Failed("more than 500 pages");
  DocConversion::Result r;
  r.pages.resize(static_cast<size_t>(count));
  // A size of 595.32 x 841.92 for page 1 is stored as 595 x 842 at index 0.
  const std::regex size("Page\\s+(\\d+) size:\\s+([0-9.]+) x ([0-9.]+) pts");
  for (auto it = std::sregex_iterator(info.begin(), info.end(), size); it != std::sregex_iterator(); ++it) {
    const long index = std::stol((*it)[1]) - 1;
    if (index < 0 || index >= count) continue;
    r.pages[static_cast<size_t>(index)].widthPt = static_cast<uint32_t>(std::lround(std::stod((*it)[2])));
    r.pages[static_cast<size_t>(index)].heightPt = static_cast<uint32_t>(std::lround(std::stod((*it)[3])));
  }
  for (const DocConversion::Page& p : r.pages) {
    if (p.widthPt == 0 || p.heightPt == 0) return Failed("pdfinfo names no size for a page");
  }
  if (!DocConversion::Run({"pdftoppm", "-jpeg", "-jpegopt", "quality=85", "-scale-to",
                           std::to_string(DocConversion::kLongerSide), path, work + "/page"},
                          nullptr))
    return Failed("pdftoppm cannot draw the pages");
  if (!ReadPages(PageFiles(work, "page"), r)) return Failed("pdftoppm drew another number of pages");
  r.ok = true;
  return r;
}

DocConversion::Result ConvertOffice(const std::string& path, const std::string& work) {
  // A profile inside the work folder keeps this run apart from any other soffice on the machine
  // and is deleted with the folder.
  const std::string profile = "-env:UserInstallation=file://" + work + "/profile";
  if (!DocConversion::Run({"soffice", "--headless", "--norestore", profile, "--convert-to", "pdf", "--outdir", work, path},
                          nullptr))
    return Failed("soffice cannot convert the file");
  const std::string stem = std::filesystem::path(path).stem().string();
  const std::string pdf = work + "/" + stem + ".pdf";
  if (!std::filesystem::exists(pdf)) return Failed("soffice wrote no PDF");
  return ConvertPdf(pdf, work);
}

DocConversion::Result ConvertPicture(const std::string& path, const std::string& work) {
  const std::string out = work + "/page.jpg";
  // [0]: the first frame only; the file's own type decides how it is read.
  if (!DocConversion::Run({"convert", path + "[0]", "-quality", "85", out}, nullptr))
    return Failed("convert cannot read the picture");
  DocConversion::Result r;
  r.pages.resize(1);
  if (!ReadPages({out}, r)) return Failed("convert wrote no JPEG");
  // A picture's page takes one point per pixel, so 800 x 600 pixels become 800 x 600 points.
  r.pages[0].widthPt = r.pages[0].widthPx;
  r.pages[0].heightPt = r.pages[0].heightPx;
  r.ok = true;
  return r;
}

}  // namespace

// The thread can enter Work before the constructor ends, so the members Work uses must be declared
// before m_worker.
DocConversion::DocConversion() : m_worker([this] { Work(); }) {}

// Waiting jobs are dropped without their callbacks being run. A conversion under way is not
// interrupted: join waits until it ends, while a job still in its delay stops at once.
DocConversion::~DocConversion() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stop = true;
    m_jobs.clear();
  }
  m_wake.notify_all();
  m_worker.join();
}

void DocConversion::Queue(const std::string& path, const std::string& extension, Done done, int delayMs) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_jobs.push_back({path, extension, std::move(done), delayMs});
  }
  m_wake.notify_all();
}

// The results are swapped out under the lock and the callbacks run without it, so a callback may
// call Queue or Pending without deadlock. Results that finish meanwhile wait for the next call.
// The return value also counts results that have no callback.
int DocConversion::Deliver() {
  std::vector<std::pair<Done, Result>> finished;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    finished.swap(m_finished);
  }
  for (auto& [done, result] : finished) {
    if (done) done(result);
  }
  return static_cast<int>(finished.size());
}

size_t DocConversion::Pending() const {
  std::lock_guard<std::mutex> hold(m_lock);
  // m_running covers the job that has left m_jobs but is not yet in m_finished, so none goes
  // uncounted between the lists.
  return m_jobs.size() + m_running + m_finished.size();
}

void DocConversion::Work() {
  std::unique_lock<std::mutex> hold(m_lock);
  while (true) {
    m_wake.wait(hold, [this] { return m_stop || !m_jobs.empty(); });
    if (m_stop) return;
    Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    ++m_running;
    if (job.delayMs > 0) {
      // The wait releases the lock, and a new job's notification does not cut it short because
      // only m_stop is tested. Jobs behind this one wait out its delay too.
      m_wake.wait_for(hold, std::chrono::milliseconds(job.delayMs), [this] { return m_stop; });
      if (m_stop) return;
    }
    hold.unlock();
    // A writable array, because mkdtemp replaces the X's in place; pattern then names the real
    // folder for Convert and remove_all.
    char pattern[] = "/tmp/doc_conversion_XXXXXX";
    Result result = mkdtemp(pattern) != nullptr ? Convert(job.path, job.extension, pattern)
                                                : Failed("no work folder");
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    hold.lock();
    --m_running;
    m_finished.emplace_back(std::move(job.done), std::move(result));
  }
}

// The match is exact: lower case and without the dot, so "PDF" gives 0 and Convert fails the job.
uint32_t DocConversion::DocTypeOf(const std::string& e) {
  if (e == "pdf") return 7;
  if (e == "ppt" || e == "pptx") return 1;
  if (e == "doc" || e == "docx") return 2;
  if (e == "txt") return 3;
  if (e == "png" || e == "jpg" || e == "jpeg" || e == "bmp") return 5;
  return 0;
}

DocConversion::Result DocConversion::Convert(const std::string& path, const std::string& extension,
                                             const std::string& work) {
  const uint32_t type = DocTypeOf(extension);
  t_inConverters = {};
  Result r;
  if (type == 7) {
    r = ConvertPdf(path, work);
  } else if (type == 5) {
    r = ConvertPicture(path, work);
  } else if (type != 0) {
    r = ConvertOffice(path, work);
  } else {
    r = Failed("no converter for ." + extension);
  }
  r.docType = type;
  // Pages filled before a later step failed are discarded, so a failed result carries none; its
  // docType and time are still set.
  if (!r.ok) r.pages.clear();
  r.convertersMs = std::chrono::duration_cast<std::chrono::milliseconds>(t_inConverters).count();
  return r;
}

// True only when the program exits with 0 before the deadline. Once the child has started, out
// receives the text read so far even if the run fails.
bool DocConversion::Run(const std::vector<std::string>& argv, std::string* out, int seconds) {
  int pipefd[2];
  if (argv.empty() || pipe2(pipefd, O_CLOEXEC) != 0) return false;
  // Made before the fork: the child of a threaded process only duplicates descriptors and execs.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    close(pipefd[0]);
    close(pipefd[1]);
    return false;
  }
  if (child == 0) {
    // The copy made by dup2 lacks the close-on-exec flag, so standard output survives execvp while
    // the original pipe ends close.
    dup2(pipefd[1], STDOUT_FILENO);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDERR_FILENO);
    }
    setpgid(0, 0);  // its own group, so a time-out ends its children too
    execvp(args[0], args.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent; the non-zero status
    // makes Run return false when the program cannot be started.
    _exit(127);
  }
  // While the parent held its own write end, read would not report the end of the output and the
  // loop would run to the deadline.
  close(pipefd[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string text;
  bool timedOut = false;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{pipefd[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(pipefd[0], buffer, sizeof(buffer));
    if (n <= 0) break;  // end of its output
    text.append(buffer, static_cast<size_t>(n));
  }
  close(pipefd[0]);
  // The negative id addresses the whole process group set up by the child.
  if (timedOut) kill(-child, SIGKILL);
  int status = 0;
  pid_t got = 0;
  // Its output ended: it exits soon; past the deadline it is killed.
  while ((got = waitpid(child, &status, timedOut ? 0 : WNOHANG)) == 0) {
    // After this kill timedOut is set, so the next waitpid blocks until the child is reaped
    // instead of polling.
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-child, SIGKILL);
      timedOut = true;
    }
    usleep(1000);
  }
  // Added up over the runs of one conversion: 3000 ms in soffice, 40 in pdfinfo and 900 in
  // pdftoppm are reported as 3940.
  t_inConverters += std::chrono::steady_clock::now() - started;
  if (out) *out = text;
  return got == child && !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace corvane_test
