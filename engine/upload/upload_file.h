// CUploadFile: uploads one local file to one upload node over a TP link on TCP (port 443 of
// the node when it is named by an "http://" URL). It sends the extended upload request, and
// after the node accepts streams the file in 64 KiB data messages, at most 5 a burst, a burst
// every 500 ms and whenever the link can take more, reporting progress in percent. The end
// request follows the last block; the node's end response ends the upload. A lost link is
// connected again after 5 s; once the node has named the upload, the reconnection asks to
// resume it where the node stands (the node may refuse, and the file goes again whole).
//
// Acceptance and progress go straight to the service's sink; the end of an upload, finished or
// failed (refused, or ended by the node with an error), goes to the service, which reports it
// and starts the next queued upload.
//
// Threads: the engine main thread; the connector, the link and both timers report there.
// Reference counted (unlocked); the upload service holds it and outlives it.
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/base/reference_control.h"
#include "engine/base/smart_pointer.h"
#include "engine/base/uc_file.h"
#include "engine/net/connector.h"
#include "engine/net/transport.h"
#include "engine/thread/timer_wrapper.h"

class CUploadService;
class CUpLoadPduBase;
class CUpLoadResponsePdu;
class CUploadReloadResponse;
class CUploadEndResponse;

class CUploadFile : public IAcceptorConnectorSink,
                    public ITransportSink,
                    public CTimerWrapperSink,
                    public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  static constexpr unsigned kBlockSize = 65536;
  static constexpr unsigned kBlocksPerBurst = 5;
  static constexpr unsigned kBurstIntervalMs = 500;
  static constexpr unsigned kReconnectSeconds = 5;
  static constexpr unsigned kConnType = 0x10021;  // TP over TCP, the proxy raced with a direct connection
  static constexpr int kUrgentBit = 0x8000;

  // svr: an "http://" URL names the node by its host, at port 443; other text is the node's
  // address as it stands.
  CUploadFile(const std::string& svr, CUploadService* service);
  ~CUploadFile() override;

  // 0 when the connect attempt started; 10015 while an upload runs; the file's error when it
  // does not open; the connector factory's code.
  int UploadFile(const std::string& file, int nUploadType, BOOL bUrgent, const std::string& strDescription);
  // 10011 unless file is exactly the running upload's path; else everything is closed, 0.
  // Nothing is reported.
  int Cancel(const std::string& file);
  BOOL CanUpload() const { return !m_bUploading; }

  // Blocks a burst and the time between bursts (benchmarks widen them).
  void SetPacing(unsigned blocksPerBurst, unsigned intervalMs);

  const std::string& GetServer() const { return m_svr; }
  const std::string& GetFile() const { return m_strFile; }
  const std::string& GetSaveFileName() const { return m_strSaveFileName; }
  bool IsResuming() const { return m_bResume; }
  DWORD GetBytesRead() const { return m_bytesRead; }
  bool HasPending() const { return m_pending != nullptr; }
  bool IsWaitingToReconnect() const { return m_reconnectTimer.IsScheduled(); }

  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId* id) override;
  void OnReceive(CDataPackage& data, ITransport* transport) override;
  void OnSend(ITransport* transport) override;
  void OnDisconnect(int reason, ITransport* transport) override;
  void OnTimer(CTimerWrapper* timer) override;

 private:
  int StartUpload();
  void SendStartRequest();
  void HandleUploadResponse(CUpLoadResponsePdu& pdu);
  void HandleReloadResponse(CUploadReloadResponse& pdu);
  void HandleEndResponse(CUploadEndResponse& pdu);
  int BeginSendFile(DWORD offset);
  void SendFileData();
  void ReportProgress();
  // 0 sent; 10013 kept as the pending package for the next OnSend; other codes as they came.
  int SendPdu(CUpLoadPduBase& pdu);
  // The end of the upload, to the service (status 2 or -1).
  void Finish(int status, const std::string& playfile);
  void Close(bool closeFile);
  void ReleaseFile();
  const std::string& AlbAddressFor() const;

  CSmartPointer<IConnector> m_connector;
  CSmartPointer<ITransport> m_transport;
  std::string m_svr;
  bool m_bUploading = false;
  CTimerWrapper m_reconnectTimer;
  std::string m_fileName;
  std::string m_strFile;  // the local path: names the upload toward the service and the sink
  bool m_bResume = false;
  DWORD m_fileSize = 0;
  CUploadService* m_pService = nullptr;
  int m_uploadType = 0;
  std::string m_strSaveFileName;
  DWORD m_bytesRead = 0;
  bool m_bReadFinished = false;
  bool m_bSending = false;  // accepted: bursts may run
  CTimerWrapper m_paceTimer;
  CDataPackage* m_pending = nullptr;
  unsigned char* m_buffer = nullptr;
  unsigned char m_lastPercent = 0;
  CSmartPointer<IUCFile> m_file;
  BOOL m_bUrgent = 0;
  std::string m_strDescription;
  unsigned m_blocksPerBurst = kBlocksPerBurst;
  unsigned m_burstIntervalMs = kBurstIntervalMs;
};
