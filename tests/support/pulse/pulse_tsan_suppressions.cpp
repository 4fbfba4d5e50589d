// ThreadSanitizer's suppressions for test programs that talk to a PulseAudio server. The client
// library recycles its objects through lock-free lists built on atomics that the sanitizer does
// not see (the library is not instrumented), so two of its main-loop threads reading into one
// recycled buffer look like a race inside recvmsg. Only frames of that library are named; our
// own code keeps every report.
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() {
  return "race:pa_iochannel_read_with_ancil_data\n";
}
