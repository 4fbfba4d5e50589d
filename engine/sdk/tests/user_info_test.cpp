// The participant record's kind and status tests: every code and bit against every test, so a
// test that reads the wrong code or a second field shows up as an unexpected true.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/include/user_info.h"

namespace {

using TypeTest = bool (UserInfo::*)() const;

struct NamedTest {
  const char* name;
  TypeTest test;
};

const std::vector<NamedTest>& typeTests() {
  static const std::vector<NamedTest> tests = {
      {"IsPC", &UserInfo::IsPC},
      {"IsMac", &UserInfo::IsMac},
      {"IsIPad", &UserInfo::IsIPad},
      {"IsIPadEx", &UserInfo::IsIPadEx},
      {"IsIPhone", &UserInfo::IsIPhone},
      {"IsIPhoneEx", &UserInfo::IsIPhoneEx},
      {"IsAndroid", &UserInfo::IsAndroid},
      {"IsAndroidEx", &UserInfo::IsAndroidEx},
      {"IsAndroidPad", &UserInfo::IsAndroidPad},
      {"IsAndroidPadEx", &UserInfo::IsAndroidPadEx},
      {"IsTypeGroup1", &UserInfo::IsTypeGroup1},
      {"IsType2", &UserInfo::IsType2},
  };
  return tests;
}

const std::vector<NamedTest>& statusTests() {
  static const std::vector<NamedTest> tests = {
      {"HasMicrophone", &UserInfo::HasMicrophone},       {"HasCamera", &UserInfo::HasCamera},
      {"IsMicrophoneOpen", &UserInfo::IsMicrophoneOpen}, {"IsCameraOpen", &UserInfo::IsCameraOpen},
      {"IsMicrophoneMute", &UserInfo::IsMicrophoneMute}, {"IsVideoActivated", &UserInfo::IsVideoActivated},
      {"IsHandup", &UserInfo::IsHandup},
  };
  return tests;
}

// Which tests must hold; every other one must not.
void expectOnly(const UserInfo& user, const std::vector<NamedTest>& tests, const std::vector<std::string>& expected,
                const std::string& what) {
  for (const NamedTest& t : tests) {
    const bool wanted = std::find(expected.begin(), expected.end(), t.name) != expected.end();
    EXPECT_EQ(wanted, (user.*t.test)()) << what << ": " << t.name;
  }
}

TEST(UserInfoTests, ANewRecordIsAPlainPcAttendee) {
  const UserInfo user;
  EXPECT_EQ(0, user.llUserID);
  EXPECT_TRUE(user.strUserName.empty());
  EXPECT_EQ(8u, user.dwRole);
  EXPECT_EQ(0, user.llPriviledge);
  EXPECT_TRUE(user.strUserData.empty());
  EXPECT_EQ(0, user.llOrder);
  expectOnly(user, typeTests(), {"IsPC"}, "new record");
  expectOnly(user, statusTests(), {}, "new record");
}

TEST(UserInfoTests, EachUserTypeCodeAnswersItsOwnTestOnly) {
  const struct {
    int64_t code;
    std::vector<std::string> expected;
  } cases[] = {
      {0, {"IsPC"}},
      {1, {"IsTypeGroup1"}},
      {2, {"IsType2"}},
      {3, {"IsIPad"}},
      {4, {"IsIPhone"}},
      {5, {"IsAndroid"}},
      {6, {"IsAndroidPad"}},
      {7, {"IsIPadEx"}},
      {8, {"IsIPhoneEx"}},
      {9, {"IsAndroidEx"}},
      {10, {"IsAndroidPadEx"}},
      {11, {"IsMac"}},
      {12, {}},  // a telephone line: tested on the session, not here
      {16, {"IsTypeGroup1"}},
      {17, {"IsTypeGroup1"}},
      {INT_MIN, {}},  // a kind the application does not carry
  };
  for (const auto& c : cases) {
    UserInfo user;
    user.dwUserType = static_cast<DWORD>(c.code);
    expectOnly(user, typeTests(), c.expected, "type " + std::to_string(c.code));
    expectOnly(user, statusTests(), {}, "type " + std::to_string(c.code));
  }
}

TEST(UserInfoTests, EachStatusTestReadsOneBit) {
  const struct {
    DWORD status;
    std::vector<std::string> expected;
  } cases[] = {
      {0x1, {"HasMicrophone"}},
      {0x2, {"HasCamera"}},
      {0x4, {"IsMicrophoneOpen"}},
      {0x8, {"IsCameraOpen"}},
      {0x10, {"IsMicrophoneMute"}},
      {0x2000, {"IsVideoActivated"}},
      {0x8000, {"IsHandup"}},
      {0x2008, {"IsCameraOpen", "IsVideoActivated"}},
      // The bits no test reads (chat forbidden among them) change nothing.
      {~DWORD{0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x2000 | 0x8000}, {}},
      {0xFFFFFFFFu,
       {"HasMicrophone", "HasCamera", "IsMicrophoneOpen", "IsCameraOpen", "IsMicrophoneMute", "IsVideoActivated",
        "IsHandup"}},
  };
  for (const auto& c : cases) {
    UserInfo user;
    user.dwStatus = c.status;
    expectOnly(user, statusTests(), c.expected, "status " + std::to_string(c.status));
    expectOnly(user, typeTests(), {"IsPC"}, "status " + std::to_string(c.status));
  }
}

}  // namespace
