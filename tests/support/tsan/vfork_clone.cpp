// Linked into every program of a Clang ThreadSanitizer build (CMakeLists.txt).
//
// Qt starts child processes with clone(CLONE_VM | CLONE_VFORK): the child runs in the parent's
// memory until it execs. The runtime's clone interceptor treats every clone as a fork and, in
// such a child, takes over the parent's thread slot in the memory they share, so the parent fails
// the runtime's check ("!thr->slot") on its return and dies. Without those two flags the child
// is a plain fork, which the runtime models soundly; Qt's children need nothing else of them (a
// start failure reaches the parent through a pipe either way).
//
// The runtime's interceptors are weak symbols, so this definition takes the program's calls.
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int __interceptor_clone(int (*fn)(void*), void* stack, int flags, void* arg, pid_t* parent_tid, void* tls,
                                   pid_t* child_tid);

// Declared by <sched.h> as glibc's own.
extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) noexcept {
  // The three optional arguments are read whether or not the caller passed them, as glibc's own
  // clone does; the kernel reads each only under the flag that names it.
  va_list rest;
  va_start(rest, arg);
  auto* parent_tid = va_arg(rest, pid_t*);
  auto* tls = va_arg(rest, void*);
  auto* child_tid = va_arg(rest, pid_t*);
  va_end(rest);
  if ((flags & (CLONE_VM | CLONE_VFORK)) == (CLONE_VM | CLONE_VFORK)) flags &= ~(CLONE_VM | CLONE_VFORK);
  return __interceptor_clone(fn, stack, flags, arg, parent_tid, tls, child_tid);
}
