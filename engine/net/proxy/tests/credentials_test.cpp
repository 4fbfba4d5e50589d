// Credentials asked of the upper layer: questions posted to the engine main thread, answers
// kept per proxy and realm, interruptions by the asker, and a network thread's wait that ends
// when the engine stops. Then the whole way through tinyproxy's Basic challenge.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "engine/net/proxy/get_auth_info_by_upper_layer.h"
#include "engine/net/proxy/proxy_manager.h"
#include "engine/net/proxy/tests/proxy_peers.h"
#include "engine/net/proxy/tests/proxy_test_util.h"
#include "engine/thread/tests/thread_test_util.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

const std::string kPromptA = "proxy-a:3128\ncorp";
const std::string kPromptB = "proxy-b:3128\ncorp";

// The upper layer: records what it is told (on the main thread) and may answer at once.
class UpperLayer : public IObserver {
 public:
  void OnObserve(const char* topic, void* data) override {
    told.push_back(std::string(topic) + "|" + static_cast<const char*>(data));
    if (answer && std::string(topic) == CGetAuthInfoByUpperLayer::kAskTopic)
      CGetAuthInfoByUpperLayer::Instance()->SetUserNameAndPassword(user, password);
  }
  size_t Count(const std::string& entry) const {
    size_t n = 0;
    for (const std::string& t : told) n += t == entry;
    return n;
  }
  bool answer = false;
  std::string user, password;
  std::vector<std::string> told;
};

std::string Asked(const std::string& prompt) {
  return std::string(CGetAuthInfoByUpperLayer::kAskTopic) + "|" + prompt;
}
std::string Withdrawn() {
  return std::string(CGetAuthInfoByUpperLayer::kWithdrawTopic) + "|";
}

// A request made on a task thread of its own, so that it may wait there.
class Request {
 public:
  Request() { CThreadManager::Instance()->CreateTaskThread(m_thread, TRUE); }
  ~Request() {
    if (!m_thread) return;
    // A task thread's stop is a message it must handle: a wait still running ends first.
    CGetAuthInfoByUpperLayer::Instance()->InterruptGetAuthInfoBlocked(nullptr);
    m_thread->Stop(nullptr);
    m_thread->Join(0);
    m_thread->Destory(0);
  }
  void Start(const std::string& prompt, IObserver* asker = nullptr) {
    PostTo(m_thread, [this, prompt, asker] {
      std::string user, password;
      int rv = CGetAuthInfoByUpperLayer::Instance()->GetAuthInfoBlocked(prompt, 0, user, password, asker);
      std::lock_guard<std::mutex> guard(m_mutex);
      m_user = user;
      m_password = password;
      m_result = rv;
    });
  }
  bool Done() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_result != 0;
  }
  int Result() {
    PumpUntil([&] { return Done(); });
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_result;
  }
  std::string User() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_user;
  }
  std::string Password() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_password;
  }
  CThreadWrapper* Thread() const { return m_thread; }

 private:
  CThreadWrapper* m_thread = nullptr;
  std::mutex m_mutex;
  int m_result = 0;
  std::string m_user, m_password;
};

int Stored(const std::string& prompt, std::string* user = nullptr, std::string* password = nullptr) {
  std::string u = "untouched", p = "untouched";
  int rv = CGetAuthInfoByUpperLayer::Instance()->GetAuthInfoBlocked(prompt, -1, u, p, nullptr);
  if (user) *user = u;
  if (password) *password = p;
  return rv;
}

class Credentials : public ::testing::Test {
 protected:
  void SetUp() override { CGetAuthInfoByUpperLayer::Instance()->RegisterNotifaction(&m_upper); }
  void TearDown() override { CGetAuthInfoByUpperLayer::Instance()->RegisterNotifaction(nullptr); }
  UpperLayer m_upper;
};

TEST_F(Credentials, AnAnswerIsKeptForTheProxyAndRealmItWasGivenFor) {
  std::string user, password;
  EXPECT_EQ(Stored(kPromptA, &user), IGetAuthInfo::GR_CANCELLED);
  EXPECT_EQ(user, "untouched");

  Request request;
  request.Start(kPromptA);
  ASSERT_TRUE(PumpUntil([&] { return m_upper.Count(Asked(kPromptA)) == 1; }));
  CGetAuthInfoByUpperLayer::Instance()->SetUserNameAndPassword("alice", "pw-a");
  EXPECT_EQ(request.Result(), IGetAuthInfo::GR_OK);
  EXPECT_EQ(request.User(), "alice");
  EXPECT_EQ(request.Password(), "pw-a");

  EXPECT_EQ(Stored(kPromptA, &user, &password), IGetAuthInfo::GR_OK);
  EXPECT_EQ(user + "/" + password, "alice/pw-a");
  // Another proxy, or the same proxy with another realm, gets nothing of it.
  EXPECT_EQ(Stored(kPromptB, &user), IGetAuthInfo::GR_CANCELLED);
  EXPECT_EQ(user, "untouched");
  EXPECT_EQ(Stored("proxy-a:3128\nother realm"), IGetAuthInfo::GR_CANCELLED);
}

TEST_F(Credentials, ARequestForAnotherProxyWaitsForItsOwnAnswer) {
  Request first;
  first.Start(kPromptA);
  ASSERT_TRUE(PumpUntil([&] { return m_upper.Count(Asked(kPromptA)) == 1; }));
  CGetAuthInfoByUpperLayer::Instance()->SetUserNameAndPassword("alice", "pw-a");
  ASSERT_EQ(first.Result(), IGetAuthInfo::GR_OK);

  Request second;
  second.Start(kPromptB);
  ASSERT_TRUE(PumpUntil([&] { return m_upper.Count(Asked(kPromptB)) == 1; }));
  Drain();
  EXPECT_FALSE(second.Done());
  // An empty user name is the user's cancel.
  CGetAuthInfoByUpperLayer::Instance()->SetUserNameAndPassword("", "");
  EXPECT_EQ(second.Result(), IGetAuthInfo::GR_CANCELLED);
  EXPECT_EQ(second.User(), "");
  EXPECT_EQ(Stored(kPromptA), IGetAuthInfo::GR_OK);
}

TEST_F(Credentials, AnAnswerGivenBeforeAnyQuestionIsDropped) {
  CGetAuthInfoByUpperLayer::Instance()->SetUserNameAndPassword("early", "pw");
  EXPECT_EQ(Stored(kPromptA), IGetAuthInfo::GR_CANCELLED);
  Request request;
  request.Start(kPromptA);
  ASSERT_TRUE(PumpUntil([&] { return m_upper.Count(Asked(kPromptA)) == 1; }));
  Drain();
  EXPECT_FALSE(request.Done());
  CGetAuthInfoByUpperLayer::Instance()->SetUserNameAndPassword("late", "pw");
  EXPECT_EQ(request.Result(), IGetAuthInfo::GR_OK);
  EXPECT_EQ(request.User(), "late");
}

TEST_F(Credentials, AnInterruptionEndsTheRequestOfItsAskerOnly) {
  UpperLayer asker, other;
  // Nobody waits: nothing happens.
  CGetAuthInfoByUpperLayer::Instance()->InterruptGetAuthInfoBlocked(&asker);
  Request request;
  request.Start(kPromptA, &asker);
  ASSERT_TRUE(PumpUntil([&] { return m_upper.Count(Asked(kPromptA)) == 1; }));
  CGetAuthInfoByUpperLayer::Instance()->InterruptGetAuthInfoBlocked(&other);
  Drain();
  EXPECT_FALSE(request.Done());
  EXPECT_EQ(CGetAuthInfoByUpperLayer::Instance()->GetWaitingCount(), 1);
  CGetAuthInfoByUpperLayer::Instance()->InterruptGetAuthInfoBlocked(&asker);
  // It ends with what is stored for its proxy: nothing.
  EXPECT_EQ(request.Result(), IGetAuthInfo::GR_CANCELLED);
  ASSERT_TRUE(PumpUntil([&] { return m_upper.Count(Withdrawn()) == 1; }));
  EXPECT_EQ(m_upper.told.size(), 2u);
}

TEST_F(Credentials, TheMainThreadNeverWaits) {
  std::string user, password;
  EXPECT_EQ(CGetAuthInfoByUpperLayer::Instance()->GetAuthInfoBlocked(kPromptA, 0, user, password, nullptr),
            IGetAuthInfo::GR_CANCELLED);
  Drain();
  EXPECT_TRUE(m_upper.told.empty());
}

// Not a fixture test: the singletons are gone once the engine has stopped.
TEST(CredentialsAtExit, TheEngineStopsWhileTheNetworkThreadWaitsForCredentials) {
  UpperLayer upper;
  CGetAuthInfoByUpperLayer::Instance()->RegisterNotifaction(&upper);
  LogCapture log;
  std::atomic<int> result{0};
  PostTo(NetworkThread(), [&] {
    std::string user, password;
    result = CGetAuthInfoByUpperLayer::Instance()->GetAuthInfoBlocked(kPromptA, 0, user, password, nullptr);
  });
  ASSERT_TRUE(PumpUntil([&] { return upper.Count(Asked(kPromptA)) == 1; }));
  CGetAuthInfoByUpperLayer::Instance()->RegisterNotifaction(nullptr);
  // The engine's exit: stop the threads (the network thread is told first and leaves its
  // wait), join them (which would wait for ever otherwise), clean the singletons.
  CThreadManager::Instance()->Release(nullptr);
  EXPECT_EQ(result.load(), IGetAuthInfo::GR_INTERRUPTED);
  EXPECT_EQ(log.Count("thread stopping, question withdrawn"), 1u);
}

TEST_F(Credentials, TheUserAnswersTinyproxysChallengeWhileTheTunnelWaits) {
  REQUIRE_PEER("python3");
  REQUIRE_PEER("tinyproxy");
  ProxyPeer proxy;
  LoopbackPeer target;
  ASSERT_TRUE(proxy.StartTinyproxy(ProxyPeer::AUTH_BASIC));
  ASSERT_TRUE(target.StartPython(kTcpEchoScript));
  m_upper.answer = true;
  m_upper.user = kProxyUser;
  m_upper.password = kProxyPassword;
  LogCapture log;
  // No credentials with the proxy: the challenge makes the network thread ask the user.
  ASSERT_EQ(CProxyManager::Instance()->SetApplicationProxy("127.0.0.1", proxy.Port(), "", ""), 0);
  UserConnect connect(CT_PROXY);
  ASSERT_TRUE(connect.Connect(CNetAddress("127.0.0.1", target.Port())));
  ASSERT_EQ(connect.Result(), 0);
  EXPECT_EQ(connect.Exchange("answered", "answered"), "answered");
  connect.Release();
  EXPECT_EQ(m_upper.Count(Asked("127.0.0.1:" + std::to_string(proxy.Port()) + "\nTinyproxy")), 1u);
  EXPECT_EQ(log.Count("user inputted the name and password."), 1u);
  EXPECT_EQ(log.Count(kProxyPassword), 0u);
}

}  // namespace
