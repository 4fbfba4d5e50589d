// corvane: own unit (a program may define its own MakeHttpClient in place of this archive member's)
#include "engine/http/http_client_maker.h"

#include "engine/base/result_codes.h"

int MakeHttpClient(IHttpClient*& out, CHttpUrl* url, CHttpManager::HTTP_FLAG flag) {
  int rv = CHttpManager::Instance()->Client(out, url, flag);
  if (rv == RV_ERROR_NOT_IMPLEMENTED && (flag & CHttpManager::FLAG_VIA_PROXY)) {
    rv = CHttpManager::Instance()->Client(out, url, flag & ~CHttpManager::FLAG_VIA_PROXY);
  }
  return rv;
}
