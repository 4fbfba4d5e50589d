// The resource family of corvane_engine_client: the resource table of a module's session, the
// meeting's shared state that the server keeps and tells every member of the session.
//   res set <session type> <key> <name> <text>   adds (or changes) the key's entry of that name
//                                                with a text value: 1 when the session took it
//   res get <session type> <key> <name>          the entry's text (or number) as this client's
//                                                module holds it; "-" when it holds none
// Both answer -1 while the session type has no bound module here. The modules this client can
// look at are registered with EngineModule, here for the document module (the module families
// register theirs).
#include <string>

#include "engine/modules/doc/module_doc.h"
#include "engine/sdk/singleton.h"
#include "tools/meeting_client/engine_client_commands.h"

namespace {

using corvane_test::EngineCommandContext;
using corvane_test::EngineCommands;

const corvane_test::EngineModule g_doc(3, [] { return static_cast<ModuleBase*>(Singleton<ModuleDoc>::existing()); });

const CSimpleResource* Held(const ModuleBase& module, unsigned short key, const std::string& name) {
  for (const CSimpleResource& e : module.Resources().resources)
    if (e.m_wType == key && e.m_strDesc == name) return &e;
  return nullptr;
}

std::string Resource(EngineCommandContext& c) {
  std::string verb, name, text;
  unsigned short type = 0, key = 0;
  c.args >> verb >> type >> key >> name;
  ModuleBase* module = EngineCommands::Module(type);
  if (!module || name.empty()) return "-1";
  if (verb == "set") {
    c.args >> text;
    CSimpleResource entry;
    entry.m_wType = key;
    entry.m_strDesc = name;
    entry.m_strValue = text;
    // A table adds an entry it holds no more than once: a held one is changed.
    return std::to_string(module->UpdateResource(Held(*module, key, name) ? UT_MODIFY : UT_ADD, entry));
  }
  if (verb != "get") return "-1";
  const CSimpleResource* e = Held(*module, key, name);
  if (!e) return "-";
  return e->m_dwValue == 0xFFFFFFFF ? e->m_strValue : std::to_string(e->m_dwValue);
}

const corvane_test::EngineCommandFamily g_resources({{"res", Resource}});

}  // namespace
