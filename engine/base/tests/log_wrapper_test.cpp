/*
 * Checks log records from the macros that make them to the bytes that are written. The front part
 * with function and line comes from BeginRecord or a CSite, the message from a CRecorder or
 * WriteParts, and the log adds time, thread and level. CBatch holds records back until the
 * outermost batch ends, an error is logged, the buffer fills or a flush is asked for. FakeClock
 * fixes the time, LogCapture collects the lines, and forked children show what survives a sudden
 * end. The tests share one CLogWrapper, so changed settings are undone or the log is destroyed.
 */
#include "engine/base/log_wrapper.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

using corvane_test::FakeClock;
using corvane_test::LogCapture;

namespace {

// clang-format off
struct Widget {
  // Each returns the line of its record, written on the same line.
  int Report(int rv) { LOG_THIS_WARN("Connect, rv=" << rv << ",name=" << "a"); return __LINE__; }
  // The assert logs and lets the function go on, so the line number is still returned for a null
  // pointer.
  int Check(int* p) { UC_ASSERT(p); return __LINE__; }
  // The same record written both ways from one line.
  void Both(long long id, const std::string& name) { LOG_THIS_INFO("UT_MODIFY m_dwUserID =" << id << " UserName =" << name); LOG_THIS_INFO_PARTS("UT_MODIFY m_dwUserID =", id, " UserName =", name); }
};
// clang-format on

std::string Recorded(CLogWrapper::CRecorder& recorder) {
  // Takes the recorder's own size instead of stopping at the first zero byte.
  return std::string(recorder.c_str(), recorder.size());
}

}  // namespace

TEST(LogWrapper, RecordLineHasTimeThreadLevelAndText) {
  // Records carry local time, so the zone is fixed before the first one is written.
  setenv("TZ", "UTC", 1);
  tzset();
  FakeClock clock(1781784000, 123456);  // 2026-06-18 12:00:00.123 UTC
  LogCapture capture;
  CLogWrapper::Instance()->WriteLog(2, 0, "[f:1][hello]");
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 1u);
  const std::string& line = lines[0];
  // The stamp takes 25 characters and "[t=" three more. The thread number after it varies, so the
  // rest is searched for instead of compared by position.
  EXPECT_EQ(line.substr(0, 28), "[2026-06-18 12:00:00.123][t=");
  EXPECT_NE(line.find("][INFO][f:1][hello]"), std::string::npos) << line;
  EXPECT_EQ(capture.Text().back(), '\n');
}

TEST(LogWrapper, LevelLimitAndModules) {
  LogCapture capture;
  CLogWrapper* log = CLogWrapper::Instance();
  for (unsigned level = 0; level <= 4; ++level) log->WriteLog(level, 0, "x");
  // Neither this record nor the one at level 9 appears in the list below: module 17 is past the
  // last valid one, and level 9 is above the limit in force.
  log->WriteLog(2, 17, "module 17");
  log->WriteLog(9, 0, "level 9");
  std::vector<std::string> levels;
  for (auto& line : capture.Lines()) {
    std::string level;
    LogCapture::Body(line, &level);
    levels.push_back(level);
  }
  EXPECT_EQ(levels, (std::vector<std::string>{"ERROR", "WARN", "INFO", "STATE", "FUNC"}));

  capture.Clear();
  // The limit is inclusive: levels 0 and 1 pass, 2 and 3 are dropped.
  log->SetLogLevel(1);
  for (unsigned level = 0; level <= 3; ++level) log->WriteLog(level, 0, "y");
  EXPECT_EQ(capture.Lines().size(), 2u);
  // Put back for the tests that follow, which use the same log object.
  log->SetLogLevel(8);

  // Module numbers run from 1 to 16; those just outside are refused with 10008.
  EXPECT_EQ(log->RegisterModule(0, "zero"), 10008);
  EXPECT_EQ(log->RegisterModule(17, "big"), 10008);
  EXPECT_EQ(log->RegisterModule(16, "last"), 0);
  EXPECT_STREQ(log->GetModuleName(16), "last");
}

TEST(LogWrapper, RecordForms) {
  LogCapture capture;
  Widget widget;
  // The method returns its own line number, so the expected text stays right when the source
  // moves.
  std::string report_line = std::to_string(widget.Report(10013));
  // clang-format off
  LOG_INFO("plain, n=" << 5); std::string plain_line = std::to_string(__LINE__);
  // clang-format on
  std::string check_line = std::to_string(widget.Check(nullptr));

  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 3u);
  std::string level;
  char address[32];
  // The record's address must match what %p prints for the same object.
  snprintf(address, sizeof(address), "%p", static_cast<void*>(&widget));
  EXPECT_EQ(LogCapture::Body(lines[0], &level), std::string("[this=") + address +
                                                    "][{anonymous}::Widget::Report:" + report_line +
                                                    "][Connect, rv=10013,name=a]");
  EXPECT_EQ(level, "WARN");
  EXPECT_EQ(LogCapture::Body(lines[1]).substr(0, 1), "[");
  EXPECT_NE(lines[1].find("LogWrapper_RecordForms_Test::TestBody:" + plain_line + "][plain, n=5]"),
            std::string::npos)
      << lines[1];
  // An assert record names its function, then the file, line and failed expression. It has no
  // object part, although it comes from a member function.
  EXPECT_EQ(LogCapture::Body(lines[2], &level), "[{anonymous}::Widget::Check:" + check_line + "][" +
                                                    __FILE__ + ":" + check_line + " Assert failed: p]");
  EXPECT_EQ(level, "ERROR");
}

TEST(LogWrapper, FunctionNameFromSignature) {
  // The name lies between the return type and the parameter list.
  EXPECT_EQ(CLogWrapper::FunctionName("int CSemaphoreWrapper::Lock()"), "CSemaphoreWrapper::Lock");
  EXPECT_EQ(CLogWrapper::FunctionName("main(int, char**)"), "main");
  // Without a parenthesis the text is returned whole, spaces included.
  EXPECT_EQ(CLogWrapper::FunctionName("no parenthesis"), "no parenthesis");
  // The parentheses inside the parameter list must not be mistaken for its start.
  EXPECT_EQ(CLogWrapper::FunctionName("static void A::B(int (*)(int))"), "A::B");
  // Clang's spelling of an anonymous namespace is part of the name, not its parameter list.
  EXPECT_EQ(CLogWrapper::FunctionName("int (anonymous namespace)::W::R(int)"), "(anonymous namespace)::W::R");
  EXPECT_EQ(CLogWrapper::FunctionName("void a::(anonymous namespace)::f()"), "a::(anonymous namespace)::f");
}

namespace {

// The "[function:line][" a record site makes when the program is compiled, beside the one made
// from the same signature while it runs.
struct SiteParts {
  // Both strings come from one expansion of the macro below, so they share signature and line and
  // can be compared directly.
  std::string compiled, run;
};
// clang-format off
#define BOTH_SITE_PARTS(out)                                                                                 \
  do {                                                                                                       \
    static constexpr CLogWrapper::CSite<CLogWrapper::SitePart(__PRETTY_FUNCTION__, __LINE__, nullptr)> site( \
        __PRETTY_FUNCTION__, __LINE__);                                                                      \
    char buffer[4096];                                                                                       \
    CLogWrapper::CRecorder recorder(buffer, sizeof(buffer));                                                 \
    CLogWrapper::BeginRecord(recorder, nullptr, __PRETTY_FUNCTION__, __LINE__);                              \
    (out) = {std::string(site.text, sizeof(site.text)), Recorded(recorder)};                                 \
  } while (0)
// clang-format on

template <class T>
struct Box {
  // The macro has to be expanded inside each function, because __PRETTY_FUNCTION__ names the
  // function around it. Here the signature is that of a template's member.
  SiteParts Get() const { SiteParts out; BOTH_SITE_PARTS(out); return out; }
  // This name contains parentheses of its own ahead of the parameter list.
  SiteParts operator()(int) const { SiteParts out; BOTH_SITE_PARTS(out); return out; }
};
// Its second parameter, a pointer to a function, brings nested parentheses into the signature.
SiteParts Plain(const char*, int (*)(int)) { SiteParts out; BOTH_SITE_PARTS(out); return out; }

}  // namespace

TEST(LogWrapper, SitePartMadeWhenCompiledEqualsTheOneMadeFromTheSignature) {
  const SiteParts parts[] = {
      Box<std::string>().Get(), Box<int>()(1), Plain(nullptr, nullptr),
      [] { SiteParts out; BOTH_SITE_PARTS(out); return out; }(),
  };
  for (const SiteParts& part : parts) {
    EXPECT_EQ(part.compiled, part.run);
    // The part closes its own bracket and opens the message's, so the message text can follow
    // directly.
    EXPECT_EQ(part.compiled.substr(part.compiled.size() - 2), "][") << part.compiled;
  }
  // Element 2 is Plain; the expected front is exactly 20 characters long.
  EXPECT_EQ(parts[2].compiled.substr(0, 20), "[{anonymous}::Plain:") << parts[2].compiled;
  char buffer[4096];
  CLogWrapper::CRecorder recorder(buffer, sizeof(buffer));
  // Clang's spelling of the unnamed namespace, given by hand so that it is tried under any
  // compiler. The record must show {anonymous}, whereas FunctionName keeps the spelling it was
  // given.
  CLogWrapper::BeginRecord(recorder, nullptr, "int (anonymous namespace)::W::R(int)", 7);
  EXPECT_EQ(Recorded(recorder), "[{anonymous}::W::R:7][");
}

TEST(LogRecorder, ConversionsAndHexSwitch) {
  char buffer[4096];
  CLogWrapper::CRecorder recorder(buffer, sizeof(buffer));
  // One value of each signed and unsigned width, then a double, which prints with six decimals.
  recorder << -5 << "," << 7u << "," << -6L << "," << 8UL << "," << -9LL << "," << 10ULL << "," << 1.5;
  EXPECT_EQ(Recorded(recorder), "-5,7,-6,8,-9,10,1.500000");

  recorder.reset();
  // The switch covers exactly one integer; a double between does not use it up.
  recorder << CLogWrapper::HEX << 2.0 << "," << 255 << "," << 255;
  EXPECT_EQ(Recorded(recorder), "2.000000,ff,255");
  recorder.reset();
  // DEC takes back the pending HEX, and the value 7 cast to the switch's type does not turn
  // hexadecimal on. So 255 and 16 follow each other in decimal as 25516.
  recorder << CLogWrapper::HEX << CLogWrapper::DEC << 255 << static_cast<CLogWrapper::Ordix>(7) << 16;
  EXPECT_EQ(Recorded(recorder), "25516");
  recorder.reset();
  // A negative int shows its 32 bits in two's complement, not a minus sign. HEX is given again
  // because the first integer used it up.
  recorder << CLogWrapper::HEX << -1 << "," << CLogWrapper::HEX << 0xABCDEFULL;
  EXPECT_EQ(Recorded(recorder), "ffffffff,abcdef");

  recorder.reset();
  // Pointers have a fixed form: hexadecimal with 0x and no leading zeros, and 0x0 for null. They
  // need no switch and leave none set.
  recorder << reinterpret_cast<const void*>(0x00ab12) << "," << static_cast<const void*>(nullptr);
  EXPECT_EQ(Recorded(recorder), "0xab12,0x0");
  EXPECT_EQ(recorder.GetHexFlag(), 0);
}

TEST(LogRecorder, KeepsSixtyFourBytesFree) {
  char buffer[4096];
  CLogWrapper::CRecorder recorder(buffer, sizeof(buffer));
  std::string text(5000, 'a');
  // Of the 5000 characters 4032 are kept, which is 4096 less the 64 held free. The number after
  // them is dropped whole instead of using the reserve.
  recorder.Advance(text.c_str());
  recorder << 12345;
  EXPECT_EQ(recorder.size(), 4032u);
  EXPECT_EQ(Recorded(recorder), std::string(4032, 'a'));
  // The terminating zero lies just past the kept text, inside the reserve.
  EXPECT_EQ(buffer[4032], '\0');

  char tiny[10];
  CLogWrapper::CRecorder small(tiny, sizeof(tiny));
  small << "abc" << 1;  // capacity under 64: nothing fits
  EXPECT_EQ(small.size(), 0u);
}

TEST(LogWrapper, LongRecordIsCutNotOverrun) {
  LogCapture capture;
  LOG_INFO(std::string(6000, 'z'));
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 1u);
  // At most one less than a 4096-byte buffer. The next check makes sure that the cut takes the end
  // of the message and not most of it.
  EXPECT_LE(lines[0].size(), 4095u);
  EXPECT_NE(lines[0].find(std::string(3900, 'z')), std::string::npos);
}

TEST(LogWrapper, LogSettingValueRule) {
  char out[64];
  EXPECT_TRUE(CLogWrapper::EvaluateLogSetting("", out));
  // A value without a colon counts as true, even "abc", and gives an empty name. With a colon, the
  // part before it becomes the name and the part after it decides, as in "name:true".
  EXPECT_TRUE(CLogWrapper::EvaluateLogSetting("abc", out));
  EXPECT_TRUE(CLogWrapper::EvaluateLogSetting("TrUe", out));
  EXPECT_STREQ(out, "");
  EXPECT_TRUE(CLogWrapper::EvaluateLogSetting("name:true", out));
  EXPECT_STREQ(out, "name");
  EXPECT_FALSE(CLogWrapper::EvaluateLogSetting("name:false", out));
}

TEST(LogWrapper, DestroyThenInstanceMakesANewLog) {
  CLogWrapper* first = CLogWrapper::Instance();
  first->SetLogLevel(1);
  // The pointer in first is dead from here on. The test compares settings and not addresses, since
  // the new object may be given the old one's memory.
  CLogWrapper::Destroy();
  CLogWrapper* second = CLogWrapper::Instance();
  // The level 1 set above is gone and the default is back.
  EXPECT_EQ(second->GetLogLevel(), 8);
  EXPECT_STREQ(second->GetLogFilePath(), "/tmp/zentavo.log");
}

TEST(LogWrapper, ABatchHoldsRecordsForOneWriteButNeverAnError) {
  LogCapture capture;
  CLogWrapper* log = CLogWrapper::Instance();
  {
    // Batches nest, and only the end of the outermost one writes.
    CLogWrapper::CBatch outer;
    log->WriteLog(2, 0, "[f:1][first]");
    {
      CLogWrapper::CBatch inner;
      log->WriteLog(1, 0, "[f:2][second]");
    }
    EXPECT_TRUE(capture.Lines().empty()) << "an inner batch's end is not the last";
    log->WriteLog(0, 0, "[f:3][failed]");
    ASSERT_EQ(capture.Lines().size(), 3u);  // the error takes what waited before it, in order
    // The error emptied the buffer but did not end the batch, so this record waits for the closing
    // brace.
    log->WriteLog(2, 0, "[f:4][after]");
    EXPECT_EQ(capture.Lines().size(), 3u);
  }
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 4u);
  const char* const bodies[] = {"[f:1][first]", "[f:2][second]", "[f:3][failed]", "[f:4][after]"};
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(LogCapture::Body(lines[i]), bodies[i]);
  // A batch that outgrows its buffer writes whole records as it goes.
  capture.Clear();
  const std::string big(2000, 'x');
  // This batch stays open during the checks, so any line seen was written because the buffer
  // filled up. It is declared after the capture and so ends first, while the capture still stands.
  CLogWrapper::CBatch batch;
  size_t written = 0;
  // The second condition stops the loop after about twice the records the buffer could hold, so a
  // batch that never writes fails the check below instead of looping forever.
  while (capture.Lines().empty() && written < 2 * CLogWrapper::kBatchBytes / big.size()) {
    log->WriteLog(2, 0, big.c_str());
    ++written;
  }
  ASSERT_FALSE(capture.Lines().empty());
  for (const std::string& line : capture.Lines()) EXPECT_EQ(LogCapture::Body(line), big);
}

TEST(LogWrapper, RecordsHeldInABatchKeepTheirOwnMilliseconds) {
  setenv("TZ", "UTC", 1);
  tzset();
  // Starting at .999000, steps of 700 microseconds give .999000, .999700, 1.000400 and 1.001100.
  // Cut to milliseconds these are the four stamps expected, so each time is taken when the record
  // is logged and not when the batch is written.
  FakeClock clock(1781784000, 999000);
  LogCapture capture;
  {
    CLogWrapper::CBatch batch;
    for (int i = 0; i < 4; ++i) {
      CLogWrapper::Instance()->WriteLog(2, 0, "[f:1][tick]");
      clock.AdvanceUs(700);
    }
  }
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 4u);
  const char* const stamps[] = {"[2026-06-18 12:00:00.999]", "[2026-06-18 12:00:00.999]",
                                "[2026-06-18 12:00:01.000]", "[2026-06-18 12:00:01.001]"};
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, 25), stamps[i]) << i;
}

namespace {

// Runs `child` in a forked process whose standard error is a file; the process's end (the
// waitpid status) in status and what it wrote in text.
void RunInChild(const std::function<void()>& child, int& status, std::string& text) {
  char path[] = "/tmp/corvane-log-child-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child's log output goes to standard error, which now leads to the file.
    dup2(fd, STDERR_FILENO);
    child();
    // Reached only if the child function returns. _exit skips the exit handlers and stream buffers
    // inherited from the test program, and a normal exit fails the callers' WIFSIGNALED checks.
    _exit(1);
  }
  // The child must have ended before the file is read, or its text could be incomplete.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  text.assign(4096, '\0');
  // The descriptor shares its offset with the child's, which the writes have moved, so the read
  // names offset 0. Up to 4096 bytes are taken.
  const ssize_t n = pread(fd, text.data(), text.size(), 0);
  close(fd);
  unlink(path);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
}

// For the crash capture's flush below: a fatal signal's handler that writes the held records.
void FlushAndDie(int signal_number) {
  CLogWrapper::FlushOnCrash();
  // The default action is restored before the signal is raised again; otherwise the process would
  // come back to this handler instead of ending by the signal.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

}  // namespace

TEST(LogWrapper, AnErrorWrittenInABatchSurvivesSigkillAtOnce) {
  int status = 0;
  std::string text;
  RunInChild(
      [] {
        { CLogWrapper::CBatch first; }
        // Outside a batch a record is written at once, also once a batch has made the buffer.
        CLogWrapper::Instance()->WriteLog(2, 0, "[f:0][between batches]");
        CLogWrapper::CBatch batch;
        CLogWrapper::Instance()->WriteLog(2, 0, "[f:1][held]");
        // Logging at level 0 has to write the held record and itself before it returns.
        CLogWrapper::Instance()->WriteLog(0, 0, "[f:2][the error]");
        // SIGKILL cannot be caught and runs no destructors, so whatever is in the file was there
        // before this line.
        kill(getpid(), SIGKILL);
      },
      status, text);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_NE(text.find("[INFO][f:0][between batches]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[INFO][f:1][held]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[ERROR][f:2][the error]\n"), std::string::npos) << text;
}

// The crash capture's flush: records held for a batch reach the file from a fatal signal's
// handler, before the process ends by that signal (an abort: the sanitizers leave it to us).

TEST(LogWrapper, RecordsHeldInABatchReachTheFileFromACrashHandler) {
  int status = 0;
  std::string text;
  RunInChild(
      [] {
        // Installed in the child only, so the test program's own handling of the signal stays as
        // it was.
        signal(SIGABRT, FlushAndDie);
        CLogWrapper::CBatch batch;
        CLogWrapper::Instance()->WriteLog(2, 0, "[f:1][held]");
        CLogWrapper::Instance()->WriteLog(2, 0, "[f:2][held too]");
        // abort does not unwind the stack, so the batch's destructor never runs and the handler
        // alone can bring the records out.
        abort();
      },
      status, text);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
  const size_t first = text.find("[INFO][f:1][held]\n");
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_GT(text.find("[INFO][f:2][held too]\n"), first) << text;
  // The search begins after the 8 characters of "held too", so another "held" would mean the
  // records were written a second time.
  EXPECT_EQ(text.find("held", text.find("held too") + 8), std::string::npos) << "written once: " << text;
}

namespace {

// Built at compile time and used by both routes below, so their front parts cannot differ by
// function or line.
constexpr CLogWrapper::CSite<CLogWrapper::SitePart("void A::F(int)", 7, nullptr)> kSite("void A::F(int)", 7);

// What the record macros write for the same parts: a recorder, then WriteLog.
template <class... Parts>
void ThroughRecorder(const void* object, const Parts&... parts) {
  char buffer[4096];
  CLogWrapper::CRecorder recorder(buffer, sizeof(buffer));
  // The site part leaves a bracket open for the message, which is why a closing one is appended
  // after the last part.
  CLogWrapper::BeginRecord(recorder, object, kSite);
  (recorder << ... << parts).Advance("]", 1);
  CLogWrapper::Instance()->WriteLog(CLogWrapper::LEVEL_INFO, 0, recorder.c_str(), recorder.size());
}

}  // namespace

TEST(LogWrapper, ARecordMadeFromPartsIsTheRecordersOwn) {
  // The clock stands still, so two records made one after the other carry the same stamp and can
  // be compared whole.
  FakeClock clock(1781784000, 123456);
  LogCapture capture;
  int object = 0;
  // Each case writes the same parts through the recorder (false) or made in place (true).
  using Case = std::function<void(const void*, bool)>;
  // Takes the parts by value and keeps copies in the returned function, so temporary strings
  // outlive the line that lists them. Of a pointer only the address is kept, and what it points to
  // must last until the cases have run.
  const auto both = [](auto... parts) -> Case {
    return [=](const void* o, bool inPlace) {
      if (inPlace) {
        // Level 2 is the LEVEL_INFO that the recorder route uses.
        CLogWrapper::Instance()->WriteParts(2, o, kSite, parts...);
      } else {
        ThroughRecorder(o, parts...);
      }
    };
  };
  char mutableText[] = "mutable";
  // No expected texts are given, as each case only has to come out the same by both routes. They
  // take in the integer limits, narrow types, null pointers and empty strings.
  std::vector<Case> cases = {
      both(),
      both("id =", 18014398509481984LL, ",name =", std::string("user 7")),
      both(INT_MIN, ",", UINT_MAX, ",", LLONG_MIN, ",", ULLONG_MAX, ",", LONG_MIN, ",", 0UL, ",",
           static_cast<char>(-3), static_cast<signed char>(-4), static_cast<unsigned char>(200),
           static_cast<short>(-7), static_cast<unsigned short>(65535), true, false, 0),
      both(static_cast<const void*>(nullptr), reinterpret_cast<const void*>(0xabcdef),
           static_cast<const void*>(&object), static_cast<char*>(mutableText), static_cast<const char*>(nullptr), "|"),
      // A zero byte in a string ends the record's text there.
      both("a", std::string("ab\0cd", 5), std::string(), "tail", 5),
  };
  // Texts about as long as a record made in place may be, and longer ones that are cut.
  for (size_t length : {3700, 3780, 3790, 3800, 3810, 3830, 3860, 4000, 4040, 6000})
    cases.push_back(both(std::string(length, 'q'), 123456789));

  for (const bool batched : {false, true}) {
    // Written at once, or held behind each other and written together.
    std::optional<CLogWrapper::CBatch> batch;
    // An optional lets one loop run with and without a batch. When present, the batch stays open
    // over all cases and ends with this round of the outer loop.
    if (batched) batch.emplace();
    for (size_t i = 0; i < cases.size(); ++i) {
      capture.Clear();
      // Each case runs without an object and then with one, since the object's address lengthens
      // the front part and moves the point where long texts are cut.
      for (const void* o : {static_cast<const void*>(nullptr), static_cast<const void*>(&object)}) {
        cases[i](o, false);
        cases[i](o, true);
      }
      // Holds only while the buffer has room for four of the longest records.
      if (batched) EXPECT_TRUE(capture.Lines().empty()) << i;
      // Writes what is held although the batch is still open; with nothing held the four lines are
      // already out.
      CLogWrapper::Instance()->Flush();
      const auto lines = capture.Lines();
      ASSERT_EQ(lines.size(), 4u) << i;
      EXPECT_EQ(lines[1], lines[0]) << i;
      EXPECT_EQ(lines[3], lines[2]) << i;
    }
  }
  // And through the macros, from one source line.
  capture.Clear();
  Widget widget;
  // Both macros stand on one source line, so even the line numbers in the two records agree.
  widget.Both(18014398509481984LL, "user 12");
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], lines[0]);
  EXPECT_NE(lines[0].find("::Widget::Both:"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("[UT_MODIFY m_dwUserID =18014398509481984 UserName =user 12]"), std::string::npos)
      << lines[0];
}
