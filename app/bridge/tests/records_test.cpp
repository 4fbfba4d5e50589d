// Participant records and the converter: the flags read single bits, the code tables, and
// users going to the application and back with their types, IDs and texts, and the application's
// copy of the engine's participant record.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "app/bridge/yw_converter.h"
#include "app/bridge/yw_engine_user_info.h"
#include "engine/include/user_info.h"

namespace {

// The flags are worked out from status at the moment of the call, so assigning a new status to the
// same record changes each answer at once.
TEST(BridgeRecords, EachFlagReadsItsOwnBitOfTheCurrentStatus) {
  YWUserInfo fresh;
  EXPECT_EQ(fresh.userID, 0);
  // A record nobody filled has a null name, while the converter hands out names that are empty but
  // not null.
  EXPECT_TRUE(fresh.userName.isNull());
  EXPECT_FALSE(fresh.hasMicrophone() || fresh.isHandup() || fresh.isLodUser());

  YWUserInfo user;
  user.status = 0x8000;
  EXPECT_TRUE(user.isHandup());
  EXPECT_FALSE(user.hasMicrophone() || user.hasCamera() || user.isMicrophoneOpen() || user.isCameraOpen() ||
               user.isMicrophoneMute() || user.isChatForbidden() || user.isVideoActivated());
  // These are bits 13 and 3. An open camera is reported although hasCamera is false, so the flags
  // are read singly and not checked against each other.
  user.status = 0x2008;
  EXPECT_TRUE(user.isVideoActivated() && user.isCameraOpen());
  EXPECT_FALSE(user.hasCamera() || user.isHandup());
  // Bit 3 stays clear here, so the camera is present but not open, the reverse of the case above.
  user.status = 0x97;  // bits 0, 1, 2, 4, 7
  EXPECT_TRUE(user.hasMicrophone() && user.hasCamera() && user.isMicrophoneOpen() && user.isMicrophoneMute() &&
              user.isChatForbidden());
  EXPECT_FALSE(user.isCameraOpen());
  user.role = 0x21;
  EXPECT_TRUE(user.isLodUser());
  EXPECT_EQ(user.role & 1, 1);
}

TEST(BridgeConverter, CodeTables) {
  // One array can hold all the tables because each converter is reached through the same plain
  // function pointer; application is 64 bits wide so that INT_MIN arrives as a negative number.
  struct Case {
    const char* table;
    int64_t (*convert)(int32_t);
    int32_t engine;
    int64_t application;
  };
  // The lambdas capture nothing, which lets them turn into the pointer in Case. Their deduced
  // return type must be exactly int64_t, so a converter returning another type would not compile
  // here.
  const auto join = [](int32_t v) { return YWConverter::convertFromJoinResult(v); };
  const auto leave = [](int32_t v) { return YWConverter::convertFromLeaveReason(v); };
  const auto type = [](int32_t v) { return YWConverter::convertFromUserType(v); };
  const auto update = [](int32_t v) { return YWConverter::convertFromUserUpdateFlag(v); };
  const auto qa = [](int32_t v) { return YWConverter::convertFromState(v); };
  const auto role = [](int32_t v) { return YWConverter::convertFromRoleType(static_cast<uint32_t>(v)); };
  // Each table has its own answer for a code it does not know: join 8 gives 1, leave 4 and type 13
  // give INT_MIN, update 5 gives 0 and qa 9 gives -1. Role bits reduce to one value: 0x03 gives 1,
  // 0x0C gives 4, and both 0 and 0x20 give 8.
  const Case cases[] = {
      {"join", join, 0, 0},         {"join", join, 7, 7},          {"join", join, 2, 2},
      {"join", join, 1, 1},         {"join", join, 8, 1},          {"join", join, -1, 1},
      {"leave", leave, 0, 0},       {"leave", leave, 3, 3},        {"leave", leave, 4, INT_MIN},
      {"leave", leave, -1, INT_MIN}, {"type", type, 0, 0},         {"type", type, 12, 12},
      {"type", type, 13, INT_MIN},  {"type", type, 16, 16},        {"type", type, 17, 17},
      {"type", type, 237, 237},     {"type", type, 238, INT_MIN},  {"type", type, -1, INT_MIN},
      {"update", update, 1, 1},     {"update", update, 4, 4},      {"update", update, 0, 0},
      {"update", update, 5, 0},     {"qa", qa, 0, 0},              {"qa", qa, 8, 8},
      {"qa", qa, 9, -1},            {"qa", qa, -1, -1},            {"role", role, 0x03, 1},
      {"role", role, 0x0C, 4},      {"role", role, 0x20, 8},       {"role", role, 0, 8},
      {"role", role, 0x10, 16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.convert(c.engine), c.application) << c.table << " " << c.engine;

  // Engine state 0 becomes 2, and 200, beyond the named states, becomes 3.
  const std::pair<STATE, int64_t> fromState[] = {{0, 2}, {1, 1}, {2, 2}, {3, 3}, {200, 3}};
  for (auto [engine, application] : fromState) EXPECT_EQ(YWConverter::convertFromSTATE(engine), application);
  // This is not the inverse of the table above: application 0 goes to engine 0, which would come
  // back as 2. The last value has 1 in its low 32 bits, so narrowing it before the comparison
  // would wrongly give 1.
  const std::pair<int64_t, STATE> toState[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}, {0x100000001LL, 0}};
  for (auto [application, engine] : toState)
    EXPECT_EQ(YWConverter::convertFromYWBroadcastStatus(application), engine) << application;
  EXPECT_EQ(YWConverter::convertFromYWLeaveReason(2), 2);
  // Cut to 32 bits this value would be 0, a known reason, so the range has to be judged on the
  // full 64 bits.
  EXPECT_EQ(YWConverter::convertFromYWLeaveReason(1LL << 32), INT_MIN);
  EXPECT_EQ(YWConverter::convertFromYWUserType(13), INT_MIN);
  // The OR is 0 only when all three privileges are 0.
  EXPECT_EQ(YWConverter::hostPrivilege() | YWConverter::presentPrivilege() | YWConverter::panelistPrivilege(), 0);
}

TEST(BridgeConverter, UsersGoToTheApplicationAndBackKeepingTypeIdAndBits) {
  // Type 13 is the one in this list that the type table does not know; the other five must survive
  // the round trip unchanged.
  for (DWORD type : {11u, 16u, 17u, 237u, 0u, 13u}) {
    // 9007199254740993 is 2^53 + 1, which a double rounds to ...992, so any detour through
    // floating point shows up as a wrong ID.
    for (LONGLONG id : {9007199254740993LL, -9007199254740993LL, LLONG_MIN, 0LL}) {
      SCOPED_TRACE(std::to_string(type) + " " + std::to_string(id));
      UserInfo engine;
      engine.llUserID = id;
      engine.strUserName = "李雷";
      // Widened as a signed number this would become -2147483615; the application must see
      // 2147483681.
      engine.dwRole = 0x80000021u;  // the high bit is not a sign
      engine.llPriviledge = -3;
      engine.dwStatus = 0xFFFF8000u;
      engine.dwUserType = type;
      engine.strUserData = "tel:1";
      engine.llOrder = 5;
      const YWUserInfoPtr user = YWConverter::convertFromUserInfo(&engine);
      ASSERT_TRUE(user);
      EXPECT_EQ(user->userID, id);
      EXPECT_EQ(user->userName, QStringLiteral("李雷"));
      EXPECT_EQ(user->role, 0x80000021LL);
      // The unknown type is lost for good: 13 becomes INT_MIN, and on the way back its low 32 bits
      // give 0x80000000, not 13.
      EXPECT_EQ(user->userType, type == 13 ? INT_MIN : static_cast<int64_t>(type));
      // The way back makes a new engine record owned by the caller; the application's record is
      // only lent to the call.
      const std::unique_ptr<UserInfo> back = YWConverter::convertFromYWUserInfo(user.get());
      ASSERT_TRUE(back);
      EXPECT_EQ(back->llUserID, id);
      EXPECT_EQ(back->strUserName, engine.strUserName);
      EXPECT_EQ(back->dwRole, engine.dwRole);
      EXPECT_EQ(back->llPriviledge, -3);
      EXPECT_EQ(back->dwStatus, engine.dwStatus);
      EXPECT_EQ(back->dwUserType, type == 13 ? 0x80000000u : type);
      EXPECT_EQ(back->strUserData, "tel:1");
      EXPECT_EQ(back->llOrder, 5);
    }
  }
  // A null record converts to null in both directions, so callers need no check before converting.
  EXPECT_EQ(YWConverter::convertFromUserInfo(nullptr), nullptr);
  EXPECT_EQ(YWConverter::convertFromYWUserInfo(nullptr), nullptr);
}

TEST(BridgeConverter, NamesAndDataThatAreEmptyOrNotUtf8BecomeTheEmptyText) {
  // In turn: nothing, a lead byte without its continuation, an encoded surrogate, a five-byte form
  // and a leading zero byte. The explicit lengths keep the zero byte and what follows it in the
  // string.
  const std::string cases[] = {"", std::string("\xC3\x28", 2), std::string("\xED\xA0\x80", 3),
                               std::string("\xF8\x88\x80\x80\x80", 5), std::string("\x00tail", 5)};
  for (const std::string& bytes : cases) {
    UserInfo engine;
    engine.strUserName = bytes;
    engine.strUserData = bytes;
    const YWUserInfoPtr user = YWConverter::convertFromUserInfo(&engine);
    // One bad byte drops the whole text: the second case also holds a valid '(' and still yields
    // nothing.
    EXPECT_FALSE(user->userName.isNull());
    EXPECT_TRUE(user->userName.isEmpty());
    EXPECT_FALSE(user->strUserData.isNull());
    EXPECT_TRUE(user->strUserData.isEmpty());
  }
  // Text stops at a zero byte.
  UserInfo engine;
  engine.strUserName = std::string("Kim\0Lee", 7);
  EXPECT_EQ(YWConverter::convertFromUserInfo(&engine)->userName, QStringLiteral("Kim"));
}

// The application's copy of the engine's participant record starts as the engine's does and
// answers each test as the engine's record does, for every status bit and client kind.
TEST(BridgeRecords, TheEngineUserCopyAnswersAsTheEnginesRecord) {
  const UserInfo engineFresh;
  // Both sides are default-made and compared field by field, so a changed default in one record
  // must be matched in the other.
  const YWEngineUserInfo fresh;
  EXPECT_EQ(fresh.llUserID, engineFresh.llUserID);
  EXPECT_EQ(fresh.dwRole, engineFresh.dwRole);
  EXPECT_EQ(fresh.llPriviledge, engineFresh.llPriviledge);
  EXPECT_EQ(fresh.dwStatus, engineFresh.dwStatus);
  EXPECT_EQ(fresh.dwUserType, engineFresh.dwUserType);
  EXPECT_EQ(fresh.llOrder, engineFresh.llOrder);
  EXPECT_TRUE(fresh.strUserName.empty() && fresh.strUserData.empty());
  struct Test {
    const char* name;
    bool (UserInfo::*engine)() const;
    bool (YWEngineUserInfo::*copy)() const;
  };
  const Test tests[] = {
      {"HasMicrophone", &UserInfo::HasMicrophone, &YWEngineUserInfo::HasMicrophone},
      {"HasCamera", &UserInfo::HasCamera, &YWEngineUserInfo::HasCamera},
      {"IsMicrophoneOpen", &UserInfo::IsMicrophoneOpen, &YWEngineUserInfo::IsMicrophoneOpen},
      {"IsCameraOpen", &UserInfo::IsCameraOpen, &YWEngineUserInfo::IsCameraOpen},
      {"IsMicrophoneMute", &UserInfo::IsMicrophoneMute, &YWEngineUserInfo::IsMicrophoneMute},
      {"IsVideoActivated", &UserInfo::IsVideoActivated, &YWEngineUserInfo::IsVideoActivated},
      {"IsHandup", &UserInfo::IsHandup, &YWEngineUserInfo::IsHandup},
      {"IsPC", &UserInfo::IsPC, &YWEngineUserInfo::IsPC},
      {"IsMac", &UserInfo::IsMac, &YWEngineUserInfo::IsMac},
      {"IsIPad", &UserInfo::IsIPad, &YWEngineUserInfo::IsIPad},
      {"IsIPadEx", &UserInfo::IsIPadEx, &YWEngineUserInfo::IsIPadEx},
      {"IsIPhone", &UserInfo::IsIPhone, &YWEngineUserInfo::IsIPhone},
      {"IsIPhoneEx", &UserInfo::IsIPhoneEx, &YWEngineUserInfo::IsIPhoneEx},
      {"IsAndroid", &UserInfo::IsAndroid, &YWEngineUserInfo::IsAndroid},
      {"IsAndroidEx", &UserInfo::IsAndroidEx, &YWEngineUserInfo::IsAndroidEx},
      {"IsAndroidPad", &UserInfo::IsAndroidPad, &YWEngineUserInfo::IsAndroidPad},
      {"IsAndroidPadEx", &UserInfo::IsAndroidPadEx, &YWEngineUserInfo::IsAndroidPadEx},
  };
  // Besides 0 to 18 this takes 0x80000000, which the converter gives for an unknown type, and all
  // ones.
  std::vector<uint32_t> kinds = {0x80000000u, 0xFFFFFFFFu};
  for (uint32_t kind = 0; kind <= 18; ++kind) kinds.push_back(kind);
  // The extra round 32 stands for every bit set; it is handled apart because shifting a 32-bit
  // value by 32 is undefined.
  for (int bit = 0; bit <= 32; ++bit) {
    for (uint32_t kind : kinds) {
      UserInfo engine;
      YWEngineUserInfo copy;
      engine.dwStatus = copy.dwStatus = bit == 32 ? 0xFFFFFFFFu : uint32_t{1} << bit;
      engine.dwUserType = copy.dwUserType = kind;
      for (const Test& test : tests) {
        // The engine's answer is the expected value, so this proves that the two records agree,
        // not which bit a flag uses.
        EXPECT_EQ((copy.*test.copy)(), (engine.*test.engine)()) << test.name << " bit " << bit << " kind " << kind;
      }
    }
  }
}

}  // namespace
