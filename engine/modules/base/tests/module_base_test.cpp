// The module base over a recording session: registration and readiness (failover renewals,
// failed confirmations, the default channel, resources that arrive twice), what each send needs
// and what reaches the session, the session's codes as the callers get them, and the file-block
// cache: no file block, results, the page-request form with and without SWF pages, and the
// synchronous delivery of a cached block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/modules/base/module_base.h"
#include "engine/room/tests/recording_session.h"

namespace corvane_test {
namespace {

// A module that moves no files.
class PlainModule : public ModuleBase {
 public:
  virtual void SetFeature(void*) {}
};

// A module with the file-block cache, which hears the blocks it asked for.
class FileModule : public ModuleBase, public IFileBlockSink {
 public:
  virtual void SetFeature(void*) {}
  void OnAllocFileHandle(DWORD, DWORD) override {}
  void OnSendCacheData(DWORD, DWORD, int) override {}
  void OnRequestCacheData(DWORD, DWORD block, const BYTE* data, DWORD len) override {
    delivered.push_back(std::to_string(block) + " " + std::string(reinterpret_cast<const char*>(data), len));
  }
  std::vector<std::string> delivered;
};

CSimpleResource Channel(const std::string& name, uint32 id) {
  CSimpleResource r;
  r.m_wType = 0;
  r.m_strDesc = name;
  r.m_dwValue = id;
  return r;
}

// A package of two headers, "ab" then "cd".
struct Chained {
  Chained() {
    CDataPackage tail(2, "cd", CDataPackage::DONT_DELETE, 2);
    head.Append(tail.DuplicatePackage());
  }
  ~Chained() { head.DestroyPackage(); }
  CDataPackage head{2, "ab", CDataPackage::DONT_DELETE, 2};
};

TEST(ModuleBaseTest, RegistrationMakesTheModuleReadyWithItsDefaultChannel) {
  RecordingSession session;  // outlives the module, which holds it
  PlainModule module;
  EXPECT_FALSE(module.Init(nullptr, nullptr, nullptr));
  EXPECT_FALSE(module.IsReady());
  EXPECT_EQ(module.Session(), nullptr);

  session.registerResult = RV_ERROR_NOT_OPEN;
  EXPECT_FALSE(module.Init(&session, nullptr, nullptr));  // refused: still bound, not ready
  session.registerResult = 0;
  ASSERT_TRUE(module.Init(&session, nullptr, nullptr));
  EXPECT_EQ(session.calls.back(), "register 1");
  EXPECT_EQ(session.sink, &module);
  EXPECT_EQ(session.refs, 1u);  // one reference, however often the same session binds
  EXPECT_FALSE(module.IsReady());

  // A renewal after a server failover; the same resources twice are kept once.
  const CSimpleResource twice[] = {Channel("GEN_SESS_DEF_CHANN_A", 0x305), Channel("GEN_SESS_DEF_CHANN_A", 0x399),
                                   Channel("other", 9)};
  module.OnRegisterConfirm(0x1000, twice, 3, nullptr);
  EXPECT_TRUE(module.IsReady());
  EXPECT_TRUE(module.IsServerFailover());
  EXPECT_EQ(module.DefaultChannel(), 0x305u);
  EXPECT_EQ(module.Resources().resources.size(), 2u);
  module.OnRegisterConfirm(0, twice, 3, nullptr);
  EXPECT_FALSE(module.IsServerFailover());
  EXPECT_EQ(module.Resources().resources.size(), 2u);
  // A failed confirmation changes nothing but the failover bit (5 has no bit 12).
  module.OnRegisterConfirm(0x1000 | 5, nullptr, 0, nullptr);
  EXPECT_TRUE(module.IsServerFailover());
  module.OnRegisterConfirm(5, nullptr, 0, nullptr);
  EXPECT_TRUE(module.IsReady());
  EXPECT_FALSE(module.IsServerFailover());
  EXPECT_EQ(module.DefaultChannel(), 0x305u);

  // The table follows the session; without its default channel the module's is 0.
  CUpdateResource gone{UT_REMOVE, Channel("GEN_SESS_DEF_CHANN_A", 0x305)};
  module.OnUpdateResource(1, &gone);
  EXPECT_EQ(module.DefaultChannel(), 0u);
  CUpdateResource back{UT_ADD, Channel("GEN_SESS_DEF_CHANN_A", 0x306)};
  module.OnUpdateResource(1, &back);
  EXPECT_EQ(module.DefaultChannel(), 0x306u);

  // The session ends: nothing is left of it.
  module.OnUnRegister(3);
  EXPECT_FALSE(module.IsReady());
  EXPECT_EQ(module.Session(), nullptr);
  EXPECT_EQ(session.refs, 0u);
  EXPECT_EQ(module.DefaultChannel(), 0u);
  EXPECT_TRUE(module.Resources().resources.empty());
  EXPECT_EQ(module.QueryLLUserId(0x400116), 0);
  EXPECT_EQ(module.Broadcast(5, 1, std::string("x"), 0), RV_ERROR_FAILURE);
}

// A re-join hands the module a new session, which may name another default channel: the
// module sends on the new one, not on the channel of the session that ended with the link.
TEST(ModuleBaseTest, ANewSessionReplacesTheResourcesOfTheFormerOne) {
  RecordingSession before;
  RecordingSession after;
  PlainModule module;
  const CSimpleResource first[] = {Channel("GEN_SESS_DEF_CHANN_A", 0x305), Channel("old only", 1)};
  ASSERT_TRUE(module.Init(&before, nullptr, nullptr));
  module.OnRegisterConfirm(0, first, 2, nullptr);
  ASSERT_EQ(module.DefaultChannel(), 0x305u);
  // The same session registering again keeps what it has.
  ASSERT_TRUE(module.Init(&before, nullptr, nullptr));
  EXPECT_EQ(module.DefaultChannel(), 0x305u);
  module.OnRegisterConfirm(0, first, 2, nullptr);
  EXPECT_EQ(module.Resources().resources.size(), 2u);

  const CSimpleResource second[] = {Channel("GEN_SESS_DEF_CHANN_A", 0x3A0)};
  ASSERT_TRUE(module.Init(&after, nullptr, nullptr));
  EXPECT_EQ(before.refs, 0u);
  EXPECT_EQ(module.DefaultChannel(), 0u);
  module.OnRegisterConfirm(0, second, 1, nullptr);
  EXPECT_EQ(module.DefaultChannel(), 0x3A0u);
  EXPECT_EQ(module.Resources().resources.size(), 1u);
  EXPECT_EQ(module.Broadcast(module.DefaultChannel(), 1, std::string("x"), 0), 0);
  EXPECT_EQ(after.calls.back(), "multicast 928 1 x 0");
  EXPECT_EQ(before.calls.size(), 2u);  // its two registrations, nothing sent
}

TEST(ModuleBaseTest, SendsReachTheSessionWithThePackagesBytes) {
  RecordingSession session;
  PlainModule module;
  CDataPackage none(0);
  // Without a session every send fails at once.
  EXPECT_EQ(module.Broadcast(5, 1, none, 0), RV_ERROR_FAILURE);
  EXPECT_EQ(module.Unicast(7, 1, none), RV_ERROR_FAILURE);
  EXPECT_FALSE(module.UpdateResource(UT_ADD, Channel("c", 1)));
  EXPECT_EQ(module.QueryLLUserId(0x400116), 0);

  ASSERT_TRUE(module.Init(&session, nullptr, nullptr));
  session.calls.clear();
  Chained chain;
  CDataPackage& data = chain.head;
  // Registering: the channel, user and resource sends reach the session; the server sends and
  // tokens wait for readiness.
  EXPECT_EQ(module.Broadcast(0x305, 0x4006, data, 1), 0);
  EXPECT_EQ(module.Unicast(-8, 0x4006, data), 0);
  EXPECT_FALSE(module.Send2RootSvr(1, data, 0));
  EXPECT_FALSE(module.Send2MySvr(1, data, 0));
  EXPECT_FALSE(module.SetToken("pen", 1, "drawing", 1));
  EXPECT_TRUE(module.UpdateResource(UT_MODIFY, Channel("c", 1)));
  EXPECT_EQ(session.calls, (std::vector<std::string>{"multicast 773 16390 abcd 1", "unicast -8 16390 abcd",
                                                     "update 1"}));
  EXPECT_EQ(data.GetPackageLength(), 4u);  // the package is left as it was

  module.OnRegisterConfirm(0, nullptr, 0, nullptr);
  session.calls.clear();
  EXPECT_TRUE(module.Send2RootSvr(1, data, 1));
  EXPECT_TRUE(module.Send2MySvr(0x106, data, 0));
  EXPECT_TRUE(module.SetToken("pen", 0, "", 1));
  EXPECT_EQ(module.Broadcast(9, 2, std::string("text"), 0), 0);
  CUpdateResource join{3, Channel("", 0x305)};
  EXPECT_TRUE(module.UpdateResource(join));
  EXPECT_EQ(module.QueryLLUserId(0x400116), 7000 + 0x400116);
  EXPECT_EQ(session.calls,
            (std::vector<std::string>{"send2svr 1 1 abcd 1", "send2svr 0 262 abcd 0", "token pen 0  1",
                                      "multicast 9 2 text 0", "update 1", "globalid 4194582"}));
  ASSERT_EQ(session.sent.size(), 2u);
  EXPECT_EQ(session.sent[0].m_dwUpdateType, static_cast<uint32>(UT_MODIFY));
  EXPECT_EQ(session.sent[1].m_dwUpdateType, 3u);
  EXPECT_EQ(session.sent[1].m_resource.m_dwValue, 0x305u);

  // The session's codes: unchanged from the int sends, folded into 0 by the others.
  for (int code : {RV_ERROR_NOT_OPEN, 10013, 10015}) {
    SCOPED_TRACE(code);
    session.result = code;
    EXPECT_EQ(module.Broadcast(9, 1, data, 0), code);
    EXPECT_EQ(module.Unicast(7, 1, data), code);
    EXPECT_FALSE(module.Send2RootSvr(1, data, 0));
    EXPECT_FALSE(module.Send2MySvr(1, data, 0));
    EXPECT_FALSE(module.SetToken("pen", 1, "", 1));
    EXPECT_FALSE(module.UpdateResource(join));
  }
}

// Every cache operation once, as the module's callers make them.
std::vector<BOOL> AllCacheCalls(ModuleBase& module) {
  return {module.AllocFileHandle(2),
          module.SendCacheData(5, 1, "page", 0),
          module.SetFirstCacheData(5, 1),
          module.CancelCacheData(5),
          module.RequestCacheData(6, 2, CRPriority{2}, 1),
          module.CancelRequestCacheData(6),
          module.ResetFileHandleOwner(5, 1, 99)};
}

TEST(ModuleBaseTest, WithoutAFileBlockTheCacheCallsFailAndReachNothing) {
  RecordingSession session;
  // A module without a file-block sink is never given one.
  PlainModule plain;
  ASSERT_TRUE(plain.Init(&session, nullptr, nullptr));
  plain.OnRegisterConfirm(0, nullptr, 0, nullptr);
  const std::vector<BOOL> failed(7, FALSE);
  session.calls.clear();
  EXPECT_EQ(AllCacheCalls(plain), failed);
  EXPECT_FALSE(plain.HasFileBlock());
  EXPECT_TRUE(session.calls.empty());

  // A file module before its confirmation, after its session ended, and bound anew: a page it
  // meant to store did not go, so it is its to store again once the file block is there.
  FileModule files;
  ASSERT_TRUE(files.Init(&session, nullptr, &files));
  EXPECT_EQ(session.calls.back(), "register 1 filesink");
  session.calls.clear();
  EXPECT_EQ(AllCacheCalls(files), failed);
  files.OnRegisterConfirm(0, nullptr, 0, &session);
  EXPECT_TRUE(files.HasFileBlock());
  files.OnUnRegister(0);
  EXPECT_EQ(AllCacheCalls(files), failed);
  ASSERT_TRUE(files.Init(&session, nullptr, &files));
  EXPECT_EQ(AllCacheCalls(files), failed);
  EXPECT_EQ(session.calls, std::vector<std::string>{"register 1 filesink"});
  files.OnRegisterConfirm(0, nullptr, 0, &session);
  EXPECT_TRUE(files.SendCacheData(5, 1, "page", 0));
  EXPECT_EQ(session.calls.back(), "sendcache 5:1 page 0");
}

TEST(ModuleBaseTest, TheCacheCallsForwardTheirArgumentsAndFoldTheCachesCodes) {
  RecordingSession session;
  FileModule module;
  ASSERT_TRUE(module.Init(&session, nullptr, &module));
  module.OnRegisterConfirm(0, nullptr, 0, &session);
  session.calls.clear();
  EXPECT_EQ(AllCacheCalls(module), std::vector<BOOL>(7, TRUE));
  EXPECT_EQ(session.calls,
            (std::vector<std::string>{"alloc 2", "sendcache 5:1 page 0", "first 5:1", "cancel 5", "request 6:2 p2 1",
                                      "cancelrequest 6", "owner 5 1 99"}));
  session.blockResult = RV_ERROR_FAILURE;  // a session without its conference, for one
  EXPECT_EQ(AllCacheCalls(module), std::vector<BOOL>(7, FALSE));
}

TEST(ModuleBaseTest, PageRequestsNameTheSwfFormUnlessSwfPagesAreOff) {
  RecordingSession session;
  FileModule module;
  ASSERT_TRUE(module.Init(&session, nullptr, &module));
  module.OnRegisterConfirm(0, nullptr, 0, &session);
  struct Case {
    bool swfOff;
    BOOL flag;
    DWORD priority;
    std::string sent;
  };
  const std::vector<Case> cases = {{false, 0, 0, "request 6:2 p0 1"},
                                   {false, 1, 1, "request 6:2 p1 1"},
                                   {true, 0, 0, "request 6:2 p0 0"},
                                   {true, 1, 1, "request 6:2 p1 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    if (c.swfOff) set_swfdoc_off();
    EXPECT_TRUE(module.RequestCacheData(6, 2, CRPriority{c.priority}, c.flag));
    EXPECT_EQ(session.calls.back(), c.sent);
  }
  bSwf = 0;

  // A block the cache holds arrives inside the request.
  session.cachedBlock = 4;
  session.calls.clear();
  EXPECT_TRUE(module.RequestCacheData(6, 4, CRPriority{0}, 0));
  EXPECT_EQ(session.calls, (std::vector<std::string>{"request 6:4 p0 1", "deliver 4"}));
  EXPECT_EQ(module.delivered, std::vector<std::string>{"4 cached"});
}

}  // namespace
}  // namespace corvane_test
