// The file-transfer operations (IRoutine slots 145 to 149): each goes to the file-transfer
// module through its port and returns the module's answer unchanged. Cancelling an upload
// removes the file.
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/ft_port.h"

namespace {
FtPortAccessor g_ftPort = nullptr;
}  // namespace

void SetFtPortAccessor(FtPortAccessor accessor) {
  g_ftPort = accessor;
}
FtPortAccessor GetFtPortAccessor() {
  return g_ftPort;
}

IFtPort* CorvaneImpl::FtModule(const char* operation) {
  IFtPort* port = g_ftPort ? g_ftPort() : nullptr;
  if (!port) Waiting(operation, "file-transfer module");
  return port;
}

// slot 145
BOOL CorvaneImpl::FtDownloadFile(DWORD fileId, const std::string& path) {
  IFtPort* ft = FtModule(__func__);
  return ft ? ft->DownloadFile(fileId, path) : FALSE;
}

// slot 146
BOOL CorvaneImpl::FtUploadFile(const std::string& path) {
  IFtPort* ft = FtModule(__func__);
  return ft ? ft->UploadFile(path) : FALSE;
}

// slot 147
BOOL CorvaneImpl::FtCancelDownload(DWORD fileId) {
  IFtPort* ft = FtModule(__func__);
  return ft ? ft->CancelDownload(fileId) : FALSE;
}

// slot 148
BOOL CorvaneImpl::FtCancelUpload(DWORD fileId) {
  IFtPort* ft = FtModule(__func__);
  return ft ? ft->RemoveFile(fileId) : FALSE;
}

// slot 149
BOOL CorvaneImpl::FtRemoveFile(DWORD fileId) {
  IFtPort* ft = FtModule(__func__);
  return ft ? ft->RemoveFile(fileId) : FALSE;
}
