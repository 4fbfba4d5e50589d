// CHttpGetFile: downloads one resource at a time over HTTP GET, into memory or appended to a
// file, with progress and the result reported through IHttpGetFileSink. An interrupted transfer
// resumes with a Range request for exactly the bytes already stored when the server offers byte
// ranges; an answer of 200 to a ranged request replaces what was stored; 416 starts again from
// the beginning; a body without length ends with its chunked coding or its connection; no data
// for 60 seconds counts as a lost connection. Requests made while one runs wait in a queue and
// start one after another. "https" addresses go through TLS with the server verified.
//
// Threads: the object belongs to the engine thread that uses it (plain reference count; its
// timers and client report there). Made by CreateHttpGetFile with count 0; the caller takes the
// first reference. The sink may release the object inside OnDownloadResult, not inside
// OnDownloadPercent.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "engine/base/data_package.h"
#include "engine/base/engine_types.h"
#include "engine/base/export.h"
#include "engine/base/reference_control.h"
#include "engine/base/smart_pointer.h"
#include "engine/http/http_interfaces.h"
#include "engine/http/http_url.h"
#include "engine/thread/timer_wrapper.h"

class IHttpGetFile;

class IHttpGetFileSink {
 public:
  // The last thing the download object does in that call.
  virtual void OnDownloadResult(int result, IHttpGetFile* download) = 0;
  virtual void OnDownloadPercent(BYTE percent, IHttpGetFile* download) = 0;

 protected:
  ~IHttpGetFileSink() = default;
};

class IHttpGetFile : public IReferenceControl {
 public:
  virtual ~IHttpGetFile() = default;
  // An empty save file selects memory mode. 0 when started or queued.
  virtual int Downlaod(const std::string& strURL, IHttpGetFileSink* sink, const std::string& strSaveFile,
                       BOOL retry, BOOL b404ForceGet) = 0;
  // strURL through the first-choice address strProxyURL, falling back to strURL itself.
  virtual int DownloadWithProxy(const std::string& strURL, const std::string& strProxyURL,
                                IHttpGetFileSink* sink, const std::string& strSaveFile, BOOL retry,
                                BOOL b404ForceGet) = 0;
  virtual BYTE GetDownloadPercent() = 0;
  // Ends the running download without a report and deletes its partial file. Always 0.
  virtual int Cancel() = 0;
  // The memory-mode data (owned by the object), null when there is none.
  virtual CDataPackage* GetFileData() = 0;
  virtual const std::string& GetURI(BYTE whole) = 0;
  virtual const std::string& GetSaveFileName() = 0;
};

extern "C" CORVANE_EXPORT IHttpGetFile* CreateHttpGetFile();

class CHttpGetFile : public IHttpGetFile,
                     public IHttpClientSink,
                     public CTimerWrapperSink,
                     public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  static constexpr int64_t kStallMilliseconds = 60000;
  static constexpr unsigned kWatchdogSeconds = 30;
  static constexpr unsigned kMaxWatchdogEvents = 11;
  static constexpr size_t kStoreThreshold = 32767;

  CHttpGetFile();
  ~CHttpGetFile() override;

  DWORD AddReference() override { return CReferenceControlT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT::ReleaseReference(); }

  int Downlaod(const std::string& strURL, IHttpGetFileSink* sink, const std::string& strSaveFile, BOOL retry,
               BOOL b404ForceGet) override;
  int DownloadWithProxy(const std::string& strURL, const std::string& strProxyURL, IHttpGetFileSink* sink,
                        const std::string& strSaveFile, BOOL retry, BOOL b404ForceGet) override;
  BYTE GetDownloadPercent() override;
  int Cancel() override;
  CDataPackage* GetFileData() override { return m_fileData; }
  const std::string& GetURI(BYTE whole) override { return whole ? m_uri : m_urlPath; }
  const std::string& GetSaveFileName() override { return m_saveFile; }

  void OnConnect(int result, IHttpClient* client) override;
  void OnReceive(CDataPackage& data, ITransport* transport) override;
  void OnSend(ITransport* transport) override;
  void OnDisconnect(int reason, ITransport* transport) override;
  void OnTimer(CTimerWrapper* timer) override;

  // "bytes a-b/t" of a 206 answer: the first byte and the total (0 when given as "*").
  static bool ParseContentRange(const std::string& value, uint64_t& first, uint64_t& total);

 private:
  struct CWaitRequest {
    std::string url;
    std::string realUrl;
    IHttpGetFileSink* sink;
    std::string saveFile;
    bool retry;
    bool b404ForceGet;
  };

  int Start(const CWaitRequest& request);
  int HttpConnect();
  void DropClient();
  // Moves the buffered bytes to their destination; false when the file could not take them.
  bool SaveData();
  // Forgets what was stored: frees the memory data or deletes the save file.
  void DiscardStored();
  void LostConnection(int reason);
  // The steps of one answer: its status and headers come with its first delivery.
  enum ReceiveStep : int32_t {
    STEP_HEAD = 1,  // the status and headers, before the first body bytes
    STEP_BODY = 2,  // body bytes, stored
  };
  // The head step: false when the answer ended the transfer or started it again.
  bool TakeHead();
  // A 200 or 206 answer: the range it holds and the resource's length.
  bool TakeAnswer(int status);
  void TakeLength(int status, uint64_t rangeTotal, std::string& value);
  void TakeBody(CDataPackage& data);
  // Forgets what was stored and asks again for the whole resource, in a second.
  void StartAgainFromBeginning();
  void Ending(int result);
  void Cancel_i(bool discard);
  void ScheduleQueue();

  CSmartPointer<CHttpUrl> m_url;  // the busy marker
  IHttpGetFileSink* m_sink = nullptr;
  CSmartPointer<IHttpClient> m_httpclient;
  std::string m_saveFile;
  CTimerWrapper m_reconnectTimer;
  CTimerWrapper m_watchdog;
  CTimerWrapper m_queueTimer;
  std::string m_strBuf;
  CDataPackage* m_fileData = nullptr;
  uint64_t m_total = 0;       // the resource's length, when m_lengthKnown
  uint64_t m_stored = 0;      // bytes of the resource stored or buffered: the next byte's offset
  bool m_haveAnswer = false;  // an answer of 200 or 206 arrived in this download
  bool m_lengthKnown = false;
  bool m_bSupportContinue = true;
  int32_t m_receiveStep = STEP_BODY;  // a ReceiveStep; each request begins with the head step
  bool m_retry = false;
  bool m_b404ForceGet = false;
  bool m_memoryMode = true;
  int64_t m_lastDataTick = 0;
  std::string m_uri;
  std::string m_realUrl;
  std::string m_urlPath;
  bool m_direct = false;
  std::list<CWaitRequest> m_queue;
  uint16_t m_watchdogCount = 0;
};
