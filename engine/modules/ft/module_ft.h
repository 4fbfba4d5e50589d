// ModuleFt: the meeting module of file transfer (session type 8). An upload reads a local file
// in blocks of 65,536 bytes into the session's file-block cache; once the cache has confirmed
// every block, the file is announced to everyone (pdu_ft_file). Anyone can then download it: all
// its blocks are requested and each is written at its place in a local file. A removal is
// announced with pdu_ft_cmd.
//
// What comes from the wire is held to the file it names: a block outside the file, longer than
// a block or than the file's remainder, or a repeat, is dropped; a name keeps only what follows
// its last "/" or "\"; a failed write ends the download without reporting it complete.
//
// Threads: engine main thread only; no lock. Ownership: the module owns its table and the open
// download files.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/modules/base/module_base.h"
#include "engine/sdk/config_features.h"
#include "engine/sdk/singleton.h"

class ModuleFt : public Singleton<ModuleFt>, public ModuleBase, public IFileBlockSink, public IFtFeatureSink {
 public:
  static constexpr DWORD kBlockSize = 65536;

  struct FileItem {
    std::string m_strName;
    std::string m_strExt;
    DWORD m_dwSize = 0;
    LONGLONG m_llOwner = 0;
    int m_nBlockCount = 0;
    int m_nRecvBlocks = 0;
    int m_nSentBlocks = 0;
    std::FILE* m_pFile = nullptr;
    // The blocks of the current download received, and of the local upload confirmed.
    std::vector<bool> m_received;
    std::vector<bool> m_confirmed;
    bool m_announced = false;
    bool m_reading = false;  // the upload is still reading the file
    bool m_writeFailed = false;
  };

  ModuleFt();
  ~ModuleFt() override;

  void OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count, IFileBlock* block) override;
  void OnUnicast(DATAFLAG flag, LONGLONG sender, const BYTE* data, DWORD len) override;
  void OnBroadcast(DATAFLAG flag, LONGLONG sender, DWORD channel, const BYTE* data, DWORD len) override;

  // An FtFeature record.
  virtual void SetFeature(void* record);
  void SetFeature(const FtFeature& feature) override;

  void OnAllocFileHandle(DWORD, DWORD) override {}
  void OnSendCacheData(DWORD fileHandle, DWORD blockId, int reason) override;
  void OnRequestCacheData(DWORD fileHandle, DWORD blockId, const BYTE* data, DWORD len) override;

  BOOL UploadFile(const std::string& filePath);
  BOOL DownloadFile(DWORD fileId, const std::string& filePath);
  BOOL CancelDownload(DWORD fileId);
  BOOL RemoveFile(DWORD fileId);

  void receiveData(CDataPackage& pkg);

  const std::map<DWORD, FileItem>& Files() const { return m_mapFiles; }
  WORD MaxCount() const { return m_wMaxCount; }
  DWORD MaxSingleSize() const { return m_dwMaxSingleSize; }

  // The shown name of a path or of a received name: what follows its last "/" or "\".
  static std::string BaseName(const std::string& path);

 private:
  void resetFileInfos();
  // The upload's announcement to everyone, once.
  void Announce(DWORD id, FileItem& item);
  static void CloseDownload(FileItem& item);
  // The file's own ID: the time of day in seconds (low 24 bits) and a random byte above it.
  static DWORD MakeFileId();

  std::map<DWORD, FileItem> m_mapFiles;
  WORD m_wMaxCount = 0;
  DWORD m_dwMaxSingleSize = 0;
};
