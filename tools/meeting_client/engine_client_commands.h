// The command families of corvane_engine_client (engine_client.cpp). The client owns one whole
// engine, reached as the application reaches it (IRoutine), and a line protocol on standard
// input and output: each command line is answered "ok <command> <result>", and events are lines
// of their own, each beginning with its family's word ("room join 0 42").
//
// Adding a family: write tools/meeting_client/engine_client_<family>.cpp holding one static
// EngineCommandFamily, which names the family's commands and the sink installer that sets and
// clears the family's event sinks; then add the file to
// corvane_engine_client in tools/meeting_client/CMakeLists.txt (one target_sources line) and link
// the module library it drives there. Command words are unique across families (the first
// registration of a word wins; a second is reported on standard error at start). A command runs
// on the engine main thread; its answer is what its handler returns, and event lines go out with
// corvane_test::Out (command_loop.h), in the family's own words. engine_client_room.cpp (join,
// leave and the roster) is the model.
//
// Threads: the engine main thread only (registration from static initializers, before main).
#pragma once

#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class IRoutine;
class ModuleBase;

namespace corvane_test {

class LoadBalancerStub;

// What a command handler is given: the engine, the load balancer its joins ask (it hands out
// the meeting configuration), and the command line's words after the command's own.
struct EngineCommandContext {
  IRoutine& routine;
  LoadBalancerStub& balancer;
  std::istringstream& args;
};

// Runs a command; returns its result, the answer's last word(s).
using EngineCommandHandler = std::function<std::string(EngineCommandContext&)>;
// Sets the family's event sinks into the engine (on), or takes them out again (before the
// engine is released).
using EngineSinkInstaller = std::function<void(IRoutine& routine, bool on)>;

struct EngineCommand {
  std::string word;
  EngineCommandHandler run;
};

class EngineCommandFamily {
 public:
  EngineCommandFamily(std::initializer_list<EngineCommand> commands, EngineSinkInstaller sinks = nullptr);
};

// The registered families, for the client's core.
class EngineCommands {
 public:
  // The handler of a command word; null when no family has it.
  static const EngineCommandHandler* Find(const std::string& word);
  static void InstallSinks(IRoutine& routine, bool on);
  // Words registered twice (the later registration lost), for the start-up report.
  static const std::vector<std::string>& Duplicates();

  // A meeting module of a session type, for families that look at module state (its resource
  // table); a module library's family registers the getter of its module.
  using ModuleGetter = ModuleBase* (*)();
  static void AddModule(unsigned short sessionType, ModuleGetter getter);
  // The module bound for a session type, or null.
  static ModuleBase* Module(unsigned short sessionType);

 private:
  friend class EngineCommandFamily;
  struct Registry;
  static Registry& Get();
};

// A static one in a family's file names its module: EngineModule doc(3, [] { ... }).
struct EngineModule {
  EngineModule(unsigned short sessionType, EngineCommands::ModuleGetter getter) {
    EngineCommands::AddModule(sessionType, getter);
  }
};

}  // namespace corvane_test
