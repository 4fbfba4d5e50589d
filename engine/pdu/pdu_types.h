// The identifier and the small codes that conference messages carry unchanged.
#pragma once

#include "engine/base/engine_types.h"

// A node, server, room, session or user id in the conference's own 32-bit space; compared
// unsigned (it keys maps) and sent as a u32.
typedef uint32 CUcID;

// Role bits of a room user (1 host, 2 presenter); held as 32 bits, sent as one byte.
enum UserRole : uint32 {
  ROLE_HOST = 1,
  ROLE_PRESENTER = 2,
};

// A room's publish or record action.
enum ActionType : uint32 {
  NONE = 0,
  START = 1,
  STOP = 2,
  PAUSE = 3,
};

// The kind of a roster or resource change.
enum UpdateType : uint32 {
  UT_ADD = 0,
  UT_REMOVE = 1,
  UT_MODIFY = 2,
};

// Codes of the meeting configuration, passed through as the session layer gives them.
enum ServiceType : uint32 {};
enum IPOwner : uint32 {};
