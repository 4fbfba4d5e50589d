#include "engine/base/reference_control.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/singleton_t.h"
#include "engine/base/smart_pointer.h"
#include "tests/support/log_capture.h"

using corvane_test::LogCapture;

namespace {

class Counted : public CReferenceControlT<CMutexWrapper> {
 public:
  explicit Counted(int* deleted) : deleted_(deleted) {}
  ~Counted() override { ++*deleted_; }

 private:
  int* deleted_;
};

class Local : public CReferenceControlT<CSingleThreadMutexWrapper> {};

// Holds the only reference to another object.
class Holder : public CReferenceControlT<CMutexWrapper> {
 public:
  CSmartPointer<Holder> inner;
};

std::vector<std::string> g_order;

struct SingletonA {
  SingletonA() { g_order.push_back("+A"); }
  ~SingletonA() { g_order.push_back("-A"); }
};
struct SingletonB {
  SingletonB() { g_order.push_back("+B"); }
  ~SingletonB() { g_order.push_back("-B"); }
};
// Its constructor reaches another singleton on the same thread.
struct SingletonC {
  SingletonC() {
    CSingletonT<SingletonA>::Instance();
    g_order.push_back("+C");
  }
  ~SingletonC() { g_order.push_back("-C"); }
};

}  // namespace

TEST(ReferenceControl, LastReleaseDeletes) {
  int deleted = 0;
  Counted* object = new Counted(&deleted);
  EXPECT_EQ(object->GetReference(), 0u);
  EXPECT_EQ(object->AddReference(), 1u);
  EXPECT_EQ(object->AddReference(), 2u);
  EXPECT_EQ(object->ReleaseReference(), 1u);
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(object->ReleaseReference(), 0u);
  EXPECT_EQ(deleted, 1);
}

TEST(ReferenceControl, ReleaseAtZeroWarnsAndKeepsTheObject) {
  int deleted = 0;
  Counted object(&deleted);
  LogCapture capture;
  EXPECT_EQ(object.ReleaseReference(), 0u);
  EXPECT_EQ(deleted, 0);
  auto lines = capture.Matching("ReleaseReference,wrong value=0]");
  ASSERT_EQ(lines.size(), 1u);
  std::string level;
  EXPECT_EQ(LogCapture::Body(lines[0], &level).substr(0, 8), "[this=0x");
  EXPECT_EQ(level, "WARN");

  Local* local = new Local;
  EXPECT_EQ(local->AddReference(), 1u);
  EXPECT_EQ(local->AddReference(), 2u);
  EXPECT_EQ(local->ReleaseReference(), 1u);
  EXPECT_EQ(local->ReleaseReference(), 0u);
}

TEST(ReferenceControl, CountsFromManyThreads) {
  int deleted = 0;
  Counted* object = new Counted(&deleted);
  object->AddReference();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([object] {
      for (int i = 0; i < 10000; ++i) {
        object->AddReference();
        object->ReleaseReference();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(object->GetReference(), 1u);
  object->ReleaseReference();
  EXPECT_EQ(deleted, 1);
}

TEST(SmartPointer, AssignmentOrder) {
  int deleted = 0;
  Counted* object = new Counted(&deleted);
  CSmartPointer<Counted> a(object);
  CSmartPointer<Counted> b(a);
  EXPECT_EQ(object->GetReference(), 2u);
  a = object;  // the same object: no count changes
  EXPECT_EQ(object->GetReference(), 2u);
  b = nullptr;
  a = nullptr;
  EXPECT_EQ(deleted, 1);

  // Replacing an object by one that only it kept alive.
  Holder* outer = new Holder;
  outer->inner = new Holder;
  CSmartPointer<Holder> p(outer);
  p = outer->inner.Get();
  EXPECT_EQ(p->GetReference(), 1u);
}

TEST(SmartPointer, EmptyArrowAsserts) {
  CSmartPointer<Counted> empty;
  LogCapture capture;
  EXPECT_EQ(empty.operator->(), nullptr);
  EXPECT_EQ(capture.Count("Assert failed: m_rawPtr]"), 1u);
  EXPECT_EQ(empty.Get(), nullptr);
}

TEST(Singleton, CreatedOnceAndCleanedNewestFirst) {
  g_order.clear();
  SingletonB* b = CSingletonT<SingletonB>::Instance();
  EXPECT_EQ(CSingletonT<SingletonB>::Instance(), b);
  CSingletonT<SingletonC>::Instance();
  // C's constructor made A while C itself was being made, so A registered after C.
  EXPECT_EQ(g_order, (std::vector<std::string>{"+B", "+A", "+C"}));
  g_order.clear();
  CCleanBase::CleanAll();
  EXPECT_EQ(g_order, (std::vector<std::string>{"-A", "-C", "-B"}));
}

TEST(Singleton, ConcurrentFirstUseMakesOne) {
  std::vector<std::thread> threads;
  std::vector<SingletonB*> seen(8);
  g_order.clear();
  for (int t = 0; t < 8; ++t) threads.emplace_back([&, t] { seen[t] = CSingletonT<SingletonB>::Instance(); });
  for (auto& thread : threads) thread.join();
  for (auto* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(g_order, (std::vector<std::string>{"+B"}));
  CCleanBase::CleanAll();
}
