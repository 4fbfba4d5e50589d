// The upload service: the room hands it local files (converted documents) for an upload node
// of the meeting's farm. It keeps the requested uploads in a first-in first-out queue and runs
// one at a time through a CUploadFile. Before each upload it asks the load balancer over HTTP
// which node to use ("nodes/pick?role=ul", a JSON answer with "upload_url"), or it uses the one
// fixed node address it was given. Progress and the end of each upload reach the room through
// IUploadServiceSink; after every end, good or failed, the next queued upload starts.
//
// Threads: the engine main thread; the room calls it there and the node-pick request and the
// uploader report there. No locks. Made and deleted by the conference layer for the room; the
// sink is not owned and outlives the service.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "engine/base/engine_types.h"
#include "engine/base/smart_pointer.h"
#include "engine/http/net_http_request.h"
#include "engine/http/web_service_access.h"
#include "engine/upload/upload_file.h"
#include "engine/thread/timer_wrapper.h"

class IUploadServiceSink {
 public:
  // nStatus: 1 in progress (percent 0 to 99), 2 finished (100), -1 failed (0).
  virtual void OnUploadStatus(const std::string& strFile, int nStatus, int percent) = 0;
  // After status 2, with the name under which the node published the file (never empty).
  virtual void OnUploadFinish(const std::string& /*strFile*/, const std::string& /*playfile*/) {}

 protected:
  ~IUploadServiceSink() = default;
};

class IUploadService {
 public:
  // Queues the file; starts it when the queue was empty. 0.
  virtual int Upload(const std::string& strFile, int nUploadType, BOOL bUrgent, const std::string& strDescription) = 0;
  // Cancels the running upload of that path or drops its first queued entry. 0.
  virtual int Cancel(const std::string& strFile) = 0;
  virtual ~IUploadService() = default;
};

class CUploadService : public IUploadService, public IHttpRequestSink, public CTimerWrapperSink {
 public:
  static constexpr DWORD kNodePickRetries = 3;
  // A failed node pick is asked again after this pause, without end while uploads wait.
  static constexpr unsigned kNodePickPauseSeconds = 1;

  struct CUploadInfo {
    std::string strFile;
    int nUploadType = 0;
    BOOL bUrgent = 0;
    std::string strDescription;
  };

  // strUploadSvr: an "http://" load-balancer URL (a node is picked before each upload; a URL
  // without a path of its own gets "nodes/pick?role=ul") or the upload node's address itself.
  CUploadService(IUploadServiceSink* sink, const std::string& strAlbAddress, LONGLONG userid, LONGLONG siteid,
                 const std::string& confid, ServiceType service, const std::string& strUploadSvr);
  ~CUploadService() override;

  int Upload(const std::string& strFile, int nUploadType, BOOL bUrgent, const std::string& strDescription) override;
  int Cancel(const std::string& strFile) override;

  // From the uploader: the end of its upload, 2 (with the published name) or -1.
  void OnUploadStatus(const std::string& strFile, int nStatus, int percent, const std::string& playfile);
  // The node-pick answer.
  void OnRequestEnd(int result, IHttpRequest* request, CDataPackage& data) override;
  // The pause after a failed node pick is over.
  void OnTimer(CTimerWrapper* timer) override;

  IUploadServiceSink* GetSink() const { return m_pSink; }
  const std::string& GetAlbAddress() const { return m_strAlbAddress; }
  LONGLONG GetUserId() const { return m_userid; }
  LONGLONG GetSiteId() const { return m_siteid; }
  const std::string& GetConfId() const { return m_confid; }
  const std::string& GetUploadSvr() const { return m_strUploadSvr; }
  bool IsQueryingNode() const { return m_bQuery; }
  size_t QueuedCount() const { return m_queue.size(); }
  CUploadFile* GetCurrentUpload() const { return m_current.Get(); }
  bool IsPickingNode() const { return m_nodeRequest.Get() != nullptr; }
  bool IsWaitingToPickAgain() const { return m_retryTimer.IsScheduled(); }
  // For benchmarks: the pacing every later uploader starts with.
  void SetPacing(unsigned blocksPerBurst, unsigned intervalMs);

 private:
  // Starts the front entry on address, or with an empty address asks for a node first (query
  // flag) or uses the fixed node. Entries that cannot start are reported -1 and dropped.
  void BeginUpload(const std::string& address);
  void Next();
  void QueryUploadSvr();
  // An upload runs, or a node is being picked: the queue waits.
  bool IsBusy() const;

  IUploadServiceSink* m_pSink = nullptr;
  std::string m_strAlbAddress;
  LONGLONG m_userid = 0;
  LONGLONG m_siteid = 0;
  std::string m_confid;
  std::string m_strUploadSvr;
  bool m_bQuery = false;
  CSmartPointer<CUploadFile> m_current;
  std::list<std::unique_ptr<CUploadInfo>> m_queue;
  CSmartPointer<IHttpRequest> m_nodeRequest;
  CTimerWrapper m_retryTimer;
  unsigned m_blocksPerBurst = CUploadFile::kBlocksPerBurst;
  unsigned m_burstIntervalMs = CUploadFile::kBurstIntervalMs;
};
