// tls_block_exit <module> [leak]: loads the module, has this thread's block of its thread-local
// storage made 16 bytes past the start of a page, keeps a heap block reachable only from it, and
// exits for the leak check. The AddressSanitizer runtime of Clang up to 16 takes such a block
// for one with a glibc 2.19 header in front and records the two words before it (the allocator's
// own chunk header) as its place and length; the leak check at exit then reads from there and dies
// ("Tracer caught signal 11"). With "leak" it also leaks a block, which the check must report.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
void* volatile leaked;  // stored, so that the allocation is made, then lost
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tls_block_exit <module> [leak]\n");
    return 2;
  }
  // Loaded first: its own allocations come before the aimed one.
  void* module = dlopen(argv[1], RTLD_NOW);
  if (module == nullptr) {
    std::fprintf(stderr, "tls_block_exit: %s\n", dlerror());
    return 2;
  }
  auto slotsOf = reinterpret_cast<void** (*)()>(dlsym(module, "tlsBlockSlots"));
  if (slotsOf == nullptr) return 2;
  // Blocks of the thread-local block's size come from one run of equal chunks, one after another:
  // taken until the next chunk's user area starts 16 bytes past a page.
  std::vector<void*> kept;
  kept.reserve(1 << 16);
  std::uintptr_t last = 0;
  bool aimed = false;
  for (int n = 0; n < (1 << 16) && !aimed; ++n) {
    void* p = std::malloc(24);
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    aimed = last != 0 && at - last == 48 && (at + 48) % 4096 == 16;
    last = at;
    kept.push_back(p);
  }
  void** slots = slotsOf();
  const auto block = reinterpret_cast<std::uintptr_t>(slots);
  if (!aimed || block % 4096 != 16) {
    std::fprintf(stderr, "tls_block_exit: the thread-local block is at %#lx, not 16 bytes past a page\n",
                 static_cast<unsigned long>(block));
    return 3;
  }
  slots[0] = std::malloc(100);  // a leak only if the check no longer sees the block
  std::memset(slots[0], 1, 100);
  if (argc > 2 && std::strcmp(argv[2], "leak") == 0) {
    leaked = std::malloc(77);
    leaked = nullptr;
  }
  std::printf("thread-local block at %#lx\n", static_cast<unsigned long>(block));
  for (void* p : kept) std::free(p);
  return 0;
}
