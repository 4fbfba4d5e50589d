// A module session and file-block cache that record every call as text and answer from their
// fields, for the tests of the room's tables and of the meeting modules. Reference counted like
// the session facade, so a module may hold it; the test owns it.
#pragma once

#include <string>
#include <vector>

#include "engine/conference/meeting_session.h"

namespace corvane_test {

// Both interfaces write to one call list, so a test can check the order of session and file-block
// calls together. A call is recorded whether its configured result means success or failure.
class RecordingSession : public IMeetingSession, public IFileBlock {
 public:
  // Keeps the sinks even when registerResult reports a failure; a later registration replaces
  // them. The parameter hides the member of the same name, hence this->.
  int Register(IMeetingSessionSink* s, BOOL flag, IFileBlockSink* fileSink) override {
    sink = s;
    this->fileSink = fileSink;
    Add("register " + std::to_string(flag) + (fileSink ? " filesink" : ""));
    return registerResult;
  }
  int UpdateResource(DWORD count, CUpdateResource* list) override {
    // Entries pile up over calls and are copied even when result is a failure; the call text holds
    // only their count.
    sent.insert(sent.end(), list, list + count);
    Add("update " + std::to_string(count));
    return result;
  }
  int Unicast(int64 user, DATAFLAG flag, const BYTE* data, DWORD len) override {
    Add("unicast " + std::to_string(user) + " " + std::to_string(flag) + " " + Bytes(data, len));
    return result;
  }
  int Multicast(DWORD channel, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) override {
    Add("multicast " + std::to_string(channel) + " " + std::to_string(flag) + " " + Bytes(data, len) + " " +
        std::to_string(mark));
    return result;
  }
  int Send2Svr(BOOL root, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) override {
    Add("send2svr " + std::to_string(root) + " " + std::to_string(flag) + " " + Bytes(data, len) + " " +
        std::to_string(mark));
    return result;
  }
  int SetUserData(const std::string& key, const std::string& value) override {
    Add("userdata " + key + "=" + value);
    return result;
  }
  int SetUserData(const std::string& key, int64 value) override {
    // The "#" tells the integer overload from the string one: 5 is logged as "key=#5", the text
    // "5" as "key=5".
    Add("userdata " + key + "=#" + std::to_string(value));
    return result;
  }
  int SetToken(const std::string& name, BOOL set, const std::string& desc, BOOL owner) override {
    Add("token " + name + " " + std::to_string(set) + " " + desc + " " + std::to_string(owner));
    return result;
  }
  DWORD GetUserMeetingID() override { return 0x400116; }
  int64 GetGlobalUserID(DWORD id) override {
    Add("globalid " + std::to_string(id));
    // IDs below 0x1000 play unknown users and map to 0; 4096 maps to 11096.
    return id >= 0x1000 ? int64{7000} + id : 0;
  }
  // Only counts: reaching zero deletes nothing, because the test owns the object. The counter is
  // unsigned, so each release needs an earlier reference.
  DWORD AddReference() override { return ++refs; }
  DWORD ReleaseReference() override { return --refs; }

  int AllocFileHandle(DWORD count) override { return Block("alloc " + std::to_string(count)); }
  int SendCacheData(DWORD file, DWORD block, const std::string& data, BOOL flag) override {
    return Block("sendcache " + std::to_string(file) + ":" + std::to_string(block) + " " + data + " " +
                 std::to_string(flag));
  }
  int SetFirstCacheData(DWORD file, DWORD block) override {
    return Block("first " + std::to_string(file) + ":" + std::to_string(block));
  }
  int CancelCacheData(DWORD file) override { return Block("cancel " + std::to_string(file)); }
  int RequestCacheData(DWORD file, DWORD block, CRPriority priority, BOOL flag) override {
    // The result is taken before the delivery, so a sink that changes blockResult in its callback
    // does not alter what this request returns.
    const int rv = Block("request " + std::to_string(file) + ":" + std::to_string(block) + " p" +
                         std::to_string(static_cast<uint32>(priority)) + " " + std::to_string(flag));
    // A block the cache holds is delivered before the request returns.
    if (cachedBlock == block && fileSink) {
      // The callback runs inside the request, so calls the sink makes from it are logged after
      // this line. Only the block number is matched, not the file, and the delivery happens even
      // when blockResult is a failure.
      Add("deliver " + std::to_string(block));
      fileSink->OnRequestCacheData(file, block, reinterpret_cast<const BYTE*>("cached"), 6);
    }
    return rv;
  }
  int CancelRequestCacheData(DWORD file) override { return Block("cancelrequest " + std::to_string(file)); }
  int ResetFileHandleOwner(DWORD file, BOOL owner, DWORD value) override {
    return Block("owner " + std::to_string(file) + " " + std::to_string(owner) + " " + std::to_string(value));
  }

  // Both sinks are borrowed pointers; the registering object must outlive any delivery made
  // through them.
  IMeetingSessionSink* sink = nullptr;
  IFileBlockSink* fileSink = nullptr;
  int registerResult = 0;
  int result = 0;       // of the session's sends and updates
  int blockResult = 0;  // of the file-block cache's calls
  // The default matches no ordinary block number, so nothing is delivered until a test sets one.
  DWORD cachedBlock = 0xFFFFFFFF;
  DWORD refs = 0;
  std::vector<std::string> calls;
  std::vector<CUpdateResource> sent;

 private:
  static std::string Bytes(const BYTE* data, DWORD len) {
    // Built by length, so zero bytes inside the data are kept; null data is logged as "(null)"
    // whatever the length.
    return data ? std::string(reinterpret_cast<const char*>(data), len) : std::string("(null)");
  }
  void Add(const std::string& call) { calls.push_back(call); }
  int Block(const std::string& call) {
    Add(call);
    return blockResult;
  }
};

}  // namespace corvane_test
