// CHttpFile: an IHttpClient whose resource is a local file named by a "file" URL. After
// AsyncOpen it reports the connection, hands the sink the whole content in one OnReceive and
// reports the disconnection; files above 1 MiB are refused. No request-building operation is
// supported. One engine thread: the delivery timer fires on the thread that called AsyncOpen.
#pragma once

#include <cstdio>
#include <string>

#include "engine/http/http_interfaces.h"
#include "engine/thread/reference_control_timer_delete.h"
#include "engine/thread/timer_wrapper.h"

class CHttpFile : public IHttpClient,
                  public CReferenceControlTimerDeleteT<CSingleThreadMutexWrapper>,
                  public CTimerWrapperSink {
 public:
  static constexpr long kMaxFileSize = 1048576;

  CHttpFile() = default;
  ~CHttpFile() override;

  BOOL Initialize(CHttpUrl* inUrl);
  BOOL Initialize(const std::string& fileName);

  DWORD AddReference() override { return CReferenceControlTimerDeleteT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlTimerDeleteT::ReleaseReference(); }
  int OpenWithSink(ITransportSink* sink) override;
  ITransportSink* GetSink() const override { return m_sink; }
  int SendData(CDataPackage& data) override;
  int SetOption(unsigned int id, void* inArg) override;
  int GetOption(unsigned int id, void* value) override;
  int Disconnect(int reason) override;
  int AsyncOpen(IHttpClientSink* inSink) override;
  int GetUrl(CHttpUrl*& url) override;
  int SetOrAddRequestHeader(const std::string& name, const std::string& value) override;
  int SetRequestMethod(const std::string& method) override;
  int SetPath(const std::string& path) override;
  int GetRequestMethod(std::string& method) override;
  int GetResponseStatus(int& status) override;
  int GetResponseHeader(const std::string& name, std::string& value) override;
  int GetRequestUri(std::string& uri) override;

  void OnTimer(CTimerWrapper* timer) override;

 private:
  void Deliver();

  std::string m_fileName;
  FILE* m_fileGet = nullptr;
  IHttpClientSink* m_sink = nullptr;
  CTimerWrapper m_deliveryTimer;
  bool m_bSyncOpen = false;
};
