/*
 * Checks which URLs the HTTP manager accepts, which client class it hands back, and how the text
 * of a redirect's Location becomes a full URL. The first test releases what it is given and nulls
 * a pointer before reusing it as an out argument. The second needs no manager and runs a table of
 * cases against one base URL.
 */
#include "engine/http/http_manager.h"

#include <gtest/gtest.h>

#include "engine/base/result_codes.h"
#include "engine/http/http_client.h"
#include "engine/http/http_client_via_proxy.h"
#include "engine/http/http_url.h"
#include "engine/http/tests/http_test_sink.h"

using namespace corvane_test;

TEST(HttpManager, MakesClientsAndUrls) {
  CThreadManager::Instance();
  CHttpManager* manager = CHttpManager::Instance();
  CHttpUrl* url = nullptr;
  EXPECT_EQ(manager->Url(url, "ftp://h/x"), RV_ERROR_FAILURE);
  EXPECT_EQ(url, nullptr);
  ASSERT_EQ(manager->Url(url, "HTTP://h"), 0);
  EXPECT_EQ(url->m_path, "/");
  EXPECT_EQ(url->GetScheme(), "http");

  IHttpClient* client = nullptr;
  EXPECT_EQ(manager->Client(client, nullptr, 0), RV_ERROR_INVALID_ARG);
  ASSERT_EQ(manager->Client(client, url, 0), 0);
  ASSERT_NE(dynamic_cast<CHttpClient*>(client), nullptr);
  // A count of 1 means the caller holds the sole reference, so the single ReleaseReference below
  // gives the client up.
  EXPECT_EQ(static_cast<CHttpClient*>(client)->GetReference(), 1u);
  client->ReleaseReference();
  client = nullptr;
  // With FLAG_VIA_PROXY an http URL gets the client that falls back to proxies.
  ASSERT_EQ(manager->Client(client, url, CHttpManager::FLAG_VIA_PROXY), 0);
  EXPECT_NE(dynamic_cast<CHttpClientViaProxy*>(client), nullptr);
  client->ReleaseReference();
  client = nullptr;
  url->ReleaseReference();
  url = nullptr;
  ASSERT_EQ(manager->Url(url, "https://h"), 0);
  ASSERT_EQ(manager->Client(client, url, CHttpManager::FLAG_VIA_PROXY), 0);  // a plain client for https
  client->ReleaseReference();
  url->ReleaseReference();
  ITransport* ws = nullptr;
  EXPECT_EQ(manager->WSClient(ws, "wss://h/", 0), RV_ERROR_FAILURE);  // the WebSocket tests cover ws://
  EXPECT_EQ(ws, nullptr);
  Settle();
}

TEST(HttpManager, ResolvesRedirectLocations) {
  CHttpUrl base;
  ASSERT_TRUE(base.Initialize("https://h:8443/a/b/c?q=1"));
  // Against the base path /a/b/c, "d/e" replaces what follows the last slash and gives /a/b/d/e,
  // while "?z=2" keeps the path and swaps just the query.
  struct Case {
    const char* location;
    const char* url;
  } cases[] = {
      {"http://other/x", "http://other/x"}, {"//other:81/x", "https://other:81/x"},
      {"/root", "https://h:8443/root"},     {"?z=2", "https://h:8443/a/b/c?z=2"},
      {"d/e", "https://h:8443/a/b/d/e"},    {"  /trim  ", "https://h:8443/trim"},
      {"ftp://other/x", "ftp://other/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(CHttpClient::ResolveLocation(base, c.location), c.url) << c.location;
}
