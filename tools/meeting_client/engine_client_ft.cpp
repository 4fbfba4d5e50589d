// The file-transfer family of corvane_engine_client.
//   upload <path>                       FtUploadFile: the result
//   download <file ID> <path>           FtDownloadFile: the result
//   canceldown <file ID>                FtCancelDownload: the result
//   removefile <file ID>                FtRemoveFile: the result
// Events: "ft joinconfirm <ok>", "ft settings <count> <size>", "ft new <file ID> <size> <owner>
// <name>", "ft remove <file ID>", "ft up <file ID> <percent>", "ft down <file ID> <percent>"
// (whole percents).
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

class FtLines : public IFtEvent {
 public:
  void OnFtJoinConfirm(unsigned char ok) override { Out("ft joinconfirm " + N(ok)); }
  void OnFtSettingUpdate(unsigned short count, unsigned int size) override {
    Out("ft settings " + N(count) + " " + N(size));
  }
  void OnFtNewFile(unsigned int id, const std::string& name, long long size, long long owner) override {
    Out("ft new " + N(id) + " " + N(size) + " " + N(owner) + " " + name);
  }
  void OnFtRemoveFile(unsigned int id) override { Out("ft remove " + N(id)); }
  void OnFtUploadProgress(unsigned int id, float p) override { Out("ft up " + N(id) + " " + N(static_cast<long long>(p * 100))); }
  void OnFtDownloadProgress(unsigned int id, float p) override {
    Out("ft down " + N(id) + " " + N(static_cast<long long>(p * 100)));
  }
} g_lines;

unsigned FileId(EngineCommandContext& c) {
  unsigned long id = 0;
  c.args >> id;
  return static_cast<unsigned>(id);
}

const corvane_test::EngineCommandFamily g_family(
    {
        {"upload",
         [](EngineCommandContext& c) {
           std::string path;
           c.args >> path;
           return N(c.routine.FtUploadFile(path));
         }},
        {"download",
         [](EngineCommandContext& c) {
           const unsigned id = FileId(c);
           std::string path;
           c.args >> path;
           return N(c.routine.FtDownloadFile(id, path));
         }},
        {"canceldown", [](EngineCommandContext& c) { return N(c.routine.FtCancelDownload(FileId(c))); }},
        {"removefile", [](EngineCommandContext& c) { return N(c.routine.FtRemoveFile(FileId(c))); }},
    },
    [](IRoutine& routine, bool on) { routine.SetFtEvent(on ? &g_lines : nullptr); });

}  // namespace
