// The launch reader's side of the web-service access: posting the event-parameter request and
// the time limit on its answer. Kept apart from the parameter reading, which writes Config.
#include "engine/base/log_wrapper.h"
#include "engine/http/web_service_access.h"
#include "engine/sdk/web_launch_parser.h"

namespace {
const char* const kRequestId = "1";
}

class WebLaunchParser::CAccessSink : public IWebServiceAccessSink {
 public:
  explicit CAccessSink(WebLaunchParser& parser) : m_parser(parser) {}
  void OnPostMessageResult(int result, const std::string& tag, const std::string& answer) override {
    m_parser.OnPostMessageResult(result, tag, answer);
  }

 private:
  WebLaunchParser& m_parser;
};

WebLaunchParser::WebLaunchParser() {
  m_pAccessSink = new CAccessSink(*this);
  NewAccess();
  m_pGetFile = CreateHttpGetFile();
  if (m_pGetFile) m_pGetFile->AddReference();
}

WebLaunchParser::~WebLaunchParser() {
  m_replyTimer.Cancel();
  DropAccess();
  delete m_pAccessSink;
  m_pAccessSink = nullptr;
  if (m_pGetFile) m_pGetFile->ReleaseReference();
  m_pGetFile = nullptr;
}

void WebLaunchParser::NewAccess() {
  DropAccess();
  m_pWebAccess = CreateWebAccess();
}

void WebLaunchParser::DropAccess() {
  DestroyWebAccess(m_pWebAccess);
  m_pWebAccess = nullptr;
}

BOOL WebLaunchParser::PostRequest(const std::string& url, const std::string& document) {
  // A new launch forgets the parameters of the last one, and a request still being resent.
  m_strParamIni.clear();
  if (m_replyTimer.IsScheduled() || !m_pWebAccess) NewAccess();
  if (!m_pWebAccess) return FALSE;
  m_pWebAccess->Init(url, m_pAccessSink, 1, 0, kReplyLimitSeconds, 0);
  m_pWebAccess->PostMessage(kRequestId, document, 1);
  m_replyTimer.Schedule(&m_replySink, CTimeValueWrapper(kReplyLimitSeconds, 0), 1);
  return TRUE;
}

void WebLaunchParser::OnReplyTimeout() {
  // The access would send the request again for ever: a fresh one stops it.
  LOG_THIS_WARN("WebLaunchParser: no answer from the web portal within " << kReplyLimitSeconds << " s");
  NewAccess();
  OnWebLaunch(0, "Error!");
}
