// The HTTP client the request objects use: the manager's client for the URL, asking for the
// proxy-aware one when the caller allows it and taking the direct client while the manager
// has no proxy-aware one to give. One reference for the caller. Any engine thread.
#pragma once

#include "engine/http/http_manager.h"

class CHttpUrl;
class IHttpClient;

int MakeHttpClient(IHttpClient*& out, CHttpUrl* url, CHttpManager::HTTP_FLAG flag);
