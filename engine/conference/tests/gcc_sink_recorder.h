// Records what a conference reports to the facade, one text per event.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/conference/gcc_interface.h"

namespace corvane_test {

// Turns each conference callback into one line of text and appends it to events, so a test can
// compare outcomes as strings. All callbacks go through Add, which stores the text and then runs
// the optional onEvent hook. Arguments left out of the text, such as the resource arrays, cannot
// be checked through this recorder.
class GccSinkRecorder : public IGCCSink {
 public:
  void OnPingConfirm(int result) override { Add("ping " + std::to_string(result)); }
  void OnJoinConfirm(int result, uint32 nodeId, uint32, uint32, uint32 resNum, const CUCResource*, uint32 defRoomId,
                     uint16 defRoomResNum, const CUCResource*) override {
    Add("join " + std::to_string(result) + " node=" + std::to_string(nodeId) + " res=" + std::to_string(resNum) +
        " room=" + std::to_string(defRoomId) + " roomres=" + std::to_string(defRoomResNum));
  }
  void OnLeaveConfirm(int result) override { Add("leaveconfirm " + std::to_string(result)); }
  void OnLeaveIndication(int reason, uint32 nodeId) override {
    Add("leaveindication " + std::to_string(reason) + " node=" + std::to_string(nodeId));
  }
  void OnRoomCreateConfirm(int result, uint16 roomId, uint32, const CUCResource*) override {
    Add("roomcreated " + std::to_string(result) + " " + std::to_string(roomId));
  }
  void OnRoomCreateIndication(uint32, uint32 roomId, uint32, const CUCResource*) override {
    Add("roomindication " + std::to_string(roomId));
  }
  void OnRoomCloseConfirm(uint32 roomId, int reason) override {
    Add("roomclosed " + std::to_string(roomId) + " " + std::to_string(reason));
  }
  void OnRoomCloseIndication(uint16 roomId, int reason, uint32) override {
    Add("roomcloseindication " + std::to_string(roomId) + " " + std::to_string(reason));
  }
  void OnNetStatus(NetStatus status, uint8 bSend) override {
    // The status appears as its numeric enum value, so expected texts must use the number.
    Add("net " + std::to_string(status) + " " + std::to_string(bSend));
  }

  // The events whose text starts with the prefix.
  std::vector<std::string> With(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& e : events)
      if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    return out;
  }

  std::vector<std::string> events;
  std::function<void(const std::string&)> onEvent;

 private:
  void Add(const std::string& e) {
    // Stored before the hook runs, so onEvent already finds the new text at the end of events.
    events.push_back(e);
    if (onEvent) onEvent(e);
  }
};

}  // namespace corvane_test
