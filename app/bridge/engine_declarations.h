// The engine's types that the bridge's headers name, declared without their definitions, so
// the code above the bridge that includes those headers compiles against none of the engine's:
// records are named by pointer or reference only, and the two scalar names are declared again
// exactly as the engine declares them (a bridge unit that sees both would fail to compile were
// they to differ). The definitions are the bridge's units' own (engine/include/routine.h).
#pragma once

#include <cstdint>

typedef uint8_t BOOL;   // a truth value: 0 false, anything else true
typedef uint8_t STATE;  // publish and record state: 0 none yet, 1 running, 2 stopped, 3 paused

class IRoutine;
class IVideoDataSink;
class CQaQuestion;
class RtAnnoBase;
class RtDocument;
class RtPage;
struct CVoteAnwser;
struct CVoteGroup;
struct CVoteQuestion;
struct CVoteResultItem;
struct ExtraInitParam;
struct IDCInfo;
struct LiveodItem;
struct UserInfo;

// The bridge's adapters over the engine's event sinks (event_adapters.h).
class IRoomEventOSX;
class IChatEventOSX;
class IAsEventOSX;
class IAudioEventOSX;
class IVideoEventOSX;
class ILodEventOSX;
class IDocEventOSX;
class IQaEventOSX;
class IVoteEventOSX;
class IFileEventOSX;
