// ModuleLod: the meeting module of the media-file session (type 20). It keeps the meeting's
// media items (local files shared from a participant's disk, files the server plays, relays of
// other meetings), turns the application's play, skip, pause and stop into work for the
// media-file kernel or into commands to the file's owner, follows the one current item and its
// state from the kernel's confirmations, and reports every change through the facade.
//
// A command from another participant is acted on only for an item this client added itself
// (AddLocalLodItem), and the kernel is always handed that item's own ID, never the received
// text: the kernel opens whatever path an ID names.
//
// Threads: engine main thread only; no lock. Ownership: the module owns its items and the
// kernel; item pointers handed to the application stay valid until the list changes.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/include/liveod_item.h"
#include "engine/media/mediafile/live_demand_interface.h"
#include "engine/modules/base/module_base.h"
#include "engine/modules/lod/lod_pdu.h"
#include "engine/sdk/config_features.h"
#include "engine/sdk/singleton.h"

class ModuleLod : public Singleton<ModuleLod>, public ModuleBase, public ILivedemandSink, public ILodFeatureSink {
 public:
  // The resource that says a media item plays in the meeting.
  static constexpr unsigned short kPlayingKey = 16;

  // Tests put a kernel of their own behind the module; null restores the real one.
  using KernelMaker = ILivedemandInterface* (*)();
  static void SetKernelMaker(KernelMaker make);

  ModuleLod();
  ~ModuleLod() override;

  void OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count, IFileBlock* block) override;
  void OnUnRegister(int reason) override;
  void OnUpdateResource(DWORD count, CUpdateResource* updates) override;
  void OnUnicast(DATAFLAG flag, LONGLONG sender, const BYTE* data, DWORD len) override;
  void OnBroadcast(DATAFLAG flag, LONGLONG sender, DWORD channel, const BYTE* data, DWORD len) override;

  // A LodFeature record.
  virtual void SetFeature(void* record);
  void SetFeature(const LodFeature& feature) override;

  // The facade's operations.
  BOOL PlayLod(const std::string& id, DWORD startTime, int playTimes);
  BOOL SkipLod(const std::string& id, DWORD skipTime);
  BOOL StopLod(const std::string& id);
  BOOL PauseLod(const std::string& id);
  // Lists one of the local user's files; a file already listed under that name and path is
  // announced again (TRUE), so a file can be shown as often as its owner likes.
  BOOL AddLocalLodItem(const std::string& name, const std::string& path);
  BOOL RemoveLodItem(const std::string& id);
  void GetPlayParam(int& width, int& height, int& fps, BYTE& wideRate) const;
  void SetPlayParam(int width, int height, int fps, BYTE wideRate);
  BOOL SetOpt(MULTIFILE_OPT_TYPE option, _UcMultiMediafileInfo* info);
  BOOL GetOpt(MULTIFILE_OPT_TYPE option, _UcMultiMediafileInfo* info);

  // The kernel's confirmations.
  void OnStartLiveOnDemandConfirm(int result, const std::string& id, DWORD totalTime, int loops,
                                  DWORD startPos) override;
  void OnStopLiveOnDemandConfirm(int result, const std::string& id, DWORD playedTime, DWORD totalTime) override;
  void OnSkipLiveOnDemandConfirm(int result, const std::string& id, DWORD time) override;
  void OnPauseLiveOnDemandConfirm(int, const std::string&, DWORD, BYTE) override {}
  void OnFileInit(int result, const std::string& id, DWORD totalTime) override;
  void OnPlayLiveStatus(const std::string& id, DWORD position) override;
  int OnSendLiveData(CDataPackage& message, WORD dataFlag) override;

  void recieveLodData(CDataPackage& pkg, LONGLONG sender);
  void ExceptionStop();
  void ExceptionRollback();

  // State for tests.
  LiveodItem* QueryLOD(const std::string& text) const;
  const std::vector<LiveodItem*>& Items() const { return m_items; }
  LiveodItem* CurrentItem() const { return m_pCurItem; }
  BYTE State() const { return m_byLodState; }
  DWORD Playing() const { return m_dwLodPlaying; }
  bool InException() const { return m_bException; }
  const LodFeature& Feature() const { return m_feature; }

 private:
  bool start_liveondemand(const std::string& id, bool local, DWORD time, int playTimes);
  bool stop_liveondemand(const std::string& id, bool local, DWORD time);
  bool skip_liveondemand(const std::string& id, bool local, DWORD time);
  bool sendLocalNotify(uint8 command, const std::string& id, DWORD time, int playTimes);
  BOOL stopLod(const std::string& id, DWORD playedTime);
  BOOL AddLodItem(const std::string& name, const std::string& id, int type);
  // The item of exactly this ID; null when none is listed.
  LiveodItem* FindItem(const std::string& id) const;
  bool IsLodItemExist(const std::string& id) const;
  bool IsValidatedSource(const std::string& id) const;
  void removeData(const std::string& id);
  void removeAllData();
  void UpdateToServer();
  bool CanAnnounce() const;
  bool IsMine(long long owner) const;
  LiveodItem* CurrentOrNew(const std::string& id);
  void SetPlayingKey(DWORD value);
  void RecvCommand(const pdu_lod_cmd& cmd, LONGLONG sender);

  DWORD m_dwLodPlaying = 0;
  LiveodItem* m_pCurItem = nullptr;
  bool m_bPaused = false;
  bool m_bException = false;
  BYTE m_byLodState = 2;
  ILivedemandInterface* m_pLiveDemand = nullptr;
  LodFeature m_feature;
  std::vector<LiveodItem*> m_items;
  // The items this client added itself: the only ones a received command may start.
  std::set<const LiveodItem*> m_addedHere;
  int m_iMaxWidth = 320;
  int m_iMaxHeight = 240;
  int m_iMaxFps = 15;
  bool m_bWideRate = false;
};
