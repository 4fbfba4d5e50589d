#include "tools/meeting_client/engine_client_commands.h"

#include <map>

namespace corvane_test {

struct EngineCommands::Registry {
  std::map<std::string, EngineCommandHandler> commands;
  std::vector<EngineSinkInstaller> sinks;
  std::vector<std::string> duplicates;
  std::map<unsigned short, ModuleGetter> modules;
};

EngineCommands::Registry& EngineCommands::Get() {
  static Registry registry;  // made at the first registration, whichever unit runs first
  return registry;
}

EngineCommandFamily::EngineCommandFamily(std::initializer_list<EngineCommand> commands, EngineSinkInstaller sinks) {
  EngineCommands::Registry& r = EngineCommands::Get();
  for (const EngineCommand& c : commands)
    if (!r.commands.emplace(c.word, c.run).second) r.duplicates.push_back(c.word);
  if (sinks) r.sinks.push_back(std::move(sinks));
}

const EngineCommandHandler* EngineCommands::Find(const std::string& word) {
  const Registry& r = Get();
  const auto it = r.commands.find(word);
  return it == r.commands.end() ? nullptr : &it->second;
}

void EngineCommands::InstallSinks(IRoutine& routine, bool on) {
  for (const EngineSinkInstaller& install : Get().sinks) install(routine, on);
}

const std::vector<std::string>& EngineCommands::Duplicates() {
  return Get().duplicates;
}

void EngineCommands::AddModule(unsigned short sessionType, ModuleGetter getter) {
  Get().modules[sessionType] = getter;
}

ModuleBase* EngineCommands::Module(unsigned short sessionType) {
  const Registry& r = Get();
  const auto it = r.modules.find(sessionType);
  return it == r.modules.end() ? nullptr : it->second();
}

}  // namespace corvane_test
