// The room resource keys the room's units read and write: most the join reads and, when absent,
// writes with the configured default; the web page's the host sets.
#pragma once

enum : unsigned short {
  kKeyWebLayout = 8,
  kKeyWebUserCount = 10,
  kKeyFakeUserBase = 13,
  kKeyWebUserList = 14,
  kKeyLocked = 17,
  kKeyPadFlags = 21,
  kKeyTelMeeting = 27,
  kKeyPadDelay = 28,
  kKeyRoomToken = 30,
  kKeyFakeUserBaseAlg = 37,
  kKeyRecordRemind = 38,
};
