/* The application's view of the engine library: loads it by path, finds each entry point by
 * its plain C name and calls it, and calls a few IRoutine slots through the object's table of
 * functions as a C caller would, so the slot positions are checked from outside C++. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>

typedef void* (*InstanceFn)(const char*);
typedef void (*VoidFn)(void);
typedef void (*LevelFn)(int);
typedef unsigned char (*BoolSlot)(void* self);
typedef unsigned char (*BoolByteSlot)(void* self, unsigned char);
typedef void (*SinkSlot)(void* self, void* sink);
typedef int64_t (*LongSlot)(void* self);
typedef void* (*PointerSlot)(void* self);

static int failures = 0;

#define CHECK(cond)                                                      \
  do {                                                                   \
    if (!(cond)) {                                                       \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                        \
    }                                                                    \
  } while (0)

static void* Find(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  if (!symbol) {
    fprintf(stderr, "missing C entry point: %s\n", name);
    ++failures;
  }
  return symbol;
}

static void* Slot(void* object, int index) {
  void** table = *(void***)object;
  return table[index];
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s libCorvane.so\n", argv[0]);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 1;
  }
  InstanceFn instance = (InstanceFn)Find(library, "RoutineInstance");
  VoidFn release = (VoidFn)Find(library, "RoutineRelease");
  VoidFn heartBeat = (VoidFn)Find(library, "YwHeartBeat");
  VoidFn netChange = (VoidFn)Find(library, "YwNetChangeEx");
  LevelFn logLevel = (LevelFn)Find(library, "set_log_level");
  VoidFn clearAudio = (VoidFn)Find(library, "clear_audio_playbuffer");
  LevelFn qaHistoryOff = (LevelFn)Find(library, "set_qa_history_off");
  if (failures) return 1;

  logLevel(1);
  heartBeat();
  void* routine = instance(NULL);
  CHECK(routine != NULL);
  CHECK(instance(NULL) == routine);
  ((SinkSlot)Slot(routine, 7))(routine, NULL);               /* SetRoomEvent */
  CHECK(((BoolSlot)Slot(routine, 4))(routine) == 0);         /* Join: no launch yet */
  CHECK(((BoolByteSlot)Slot(routine, 19))(routine, 1) == 0); /* RoomLock */
  CHECK(((LongSlot)Slot(routine, 47))(routine) == 0);        /* RoomDetectToken */
  CHECK(((PointerSlot)Slot(routine, 85))(routine) == NULL);  /* DocGetCurrentDoc */
  CHECK(((PointerSlot)Slot(routine, 172))(routine) != NULL); /* GetMyUserInfo: the room's own record */
  CHECK(((BoolSlot)Slot(routine, 189))(routine) == 0);       /* TipQueryTotalAmount */
  heartBeat();
  netChange();
  clearAudio();
  qaHistoryOff(1);
  qaHistoryOff(0);
  CHECK(((BoolSlot)Slot(routine, 173))(routine) == 0); /* LotteryBegin: no session */
  release();
  release(); /* a second release finds nothing to free */
  void* again = instance(NULL);
  CHECK(again != NULL);
  release();
  if (failures) return 1;
  printf("1 passed, 0 failed\n");
  return 0;
}
