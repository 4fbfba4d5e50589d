// The media-file family of corvane_engine_client.
//   lodadd <name> <path>                LodAdd: the result
//   lodstart <id> <time> <loops>        LodStart        lodskip <id> <time>   LodSkip
//   lodpause <id>                       LodPause        lodstop <id>          LodStop
//   lodparam <width> <height> <fps> <wide>  LodSetPlayParam: the result
// Events: "lod joinconfirm <ok>", "lod failed <id>", "lod add <id>", "lod remove <id>", and
// "lod start|skip|pause|stop|playing <id> <current> <total> <play times>".
#include <string>

#include "engine/include/corvane.h"
#include "tools/meeting_client/command_loop.h"
#include "tools/meeting_client/engine_client_commands.h"

namespace {

using corvane_test::EngineCommandContext;
using corvane_test::Out;

std::string N(long long v) {
  return std::to_string(v);
}

std::string Item(const char* event, const LiveodItem* item) {
  return std::string("lod ") + event + " " + item->id + " " + N(item->currentTime) + " " + N(item->totalTime) + " " +
         N(item->playTimes);
}

class LodLines : public ILodEvent {
 public:
  void OnLodJoinConfirm(unsigned char ok) override { Out("lod joinconfirm " + N(ok)); }
  void OnLodFailed(const std::string& id) override { Out("lod failed " + id); }
  void OnLodStart(LiveodItem* item) override { Out(Item("start", item)); }
  void OnLodSkip(LiveodItem* item) override { Out(Item("skip", item)); }
  void OnLodPause(LiveodItem* item) override { Out(Item("pause", item)); }
  void OnLodStop(LiveodItem* item) override { Out(Item("stop", item)); }
  void OnLodPlaying(LiveodItem* item) override {
    // One line a second of play is enough to follow it.
    if (item->currentTime / 1000 == m_lastSecond) return;
    m_lastSecond = item->currentTime / 1000;
    Out(Item("playing", item));
  }
  void OnLodResourceAdd(LiveodItem* item) override { Out("lod add " + item->id); }
  void OnLodResourceRemove(const std::string& id) override { Out("lod remove " + id); }

 private:
  DWORD m_lastSecond = 0xFFFFFFFF;
} g_lines;

std::string Word(EngineCommandContext& c) {
  std::string w;
  c.args >> w;
  return w;
}

const corvane_test::EngineCommandFamily g_family(
    {
        {"lodadd",
         [](EngineCommandContext& c) {
           const std::string name = Word(c);
           return N(c.routine.LodAdd(name, Word(c)));
         }},
        {"lodstart",
         [](EngineCommandContext& c) {
           const std::string id = Word(c);
           unsigned long time = 0;
           int loops = 1;
           c.args >> time >> loops;
           return N(c.routine.LodStart(id, static_cast<DWORD>(time), loops));
         }},
        {"lodskip",
         [](EngineCommandContext& c) {
           const std::string id = Word(c);
           unsigned long time = 0;
           c.args >> time;
           return N(c.routine.LodSkip(id, static_cast<DWORD>(time)));
         }},
        {"lodpause", [](EngineCommandContext& c) { return N(c.routine.LodPause(Word(c))); }},
        {"lodstop", [](EngineCommandContext& c) { return N(c.routine.LodStop(Word(c))); }},
        {"lodparam",
         [](EngineCommandContext& c) {
           int width = 0, height = 0, fps = 0, wide = 0;
           c.args >> width >> height >> fps >> wide;
           return N(c.routine.LodSetPlayParam(width, height, fps, wide));
         }},
    },
    [](IRoutine& routine, bool on) { routine.SetLodEvent(on ? &g_lines : nullptr); });

}  // namespace
