// A loaded module with 24 bytes of thread-local storage, as the OpenGL driver's compiler library
// (libLLVM) has: a thread's block of it is made by the C library with malloc on first use.
namespace {
thread_local void* slots[3];
}

extern "C" __attribute__((visibility("default"))) void** tlsBlockSlots() { return slots; }
