// The scalar names of the engine's public interface. The application's build sees only this
// folder, so the names are declared here again (identically to the engine's own).
#pragma once

#include <cstdint>

typedef uint8_t BYTE;
typedef uint8_t BOOL;  // a truth value: 0 false, anything else true
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int64_t LONGLONG;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Codes that cross the interface as plain numbers.
typedef BYTE STATE;             // publish and record state: 0 none yet, 1 running, 2 stopped, 3 paused
typedef int ROOM_TOKEN;         // room token kind, passed through unchanged
typedef int RT_WEB_LAYOUT;      // web page layout code, passed through unchanged
typedef int JoinResult;         // 0 joined; other values refusals
typedef int LeaveReason;        // why the room was left (1 ejected, 4 ejected with the address blocked)
typedef int UserUpdateFlag;     // 0 whole record, 1 role, 2 privilege, 3 status, 4 order
typedef int AudioStreamStatus;  // 0 stopped, 1 playing, 2 caching
typedef int CHAT_TYPE;          // 0 one person, 1 everybody, 2 the panelists
typedef int QA_STATE;           // why a question event was raised (0 new, 1 answered, 2 published, ...)
