// LodRootService: the root server of the media-file session (type 20) for the meeting tests,
// over a MeetingHost. The media-on-demand messages the media-file kernels send to the session's
// root server are answered here: a local file's description (2020) with a play confirmation
// (2010, result 0, with its total time, loop count and start time stamp), a play, skip or stop
// request (2022) with its confirmation (2010 for a play, 2006 for a skip or a stop, carrying the
// request's time), to every member of the session; play positions (2007) go to every member as
// they came. Everything else goes on to the host's relay. The messages are read and written with
// the engine's media-on-demand codecs.
//
// While a file plays (from a play confirmation to a stop) the audio session has the channel
// "A_LIVE_ON_DEMAND" and the video session "V_LIVE_ON_DEMAND", and the owner's encoded units
// (2021) go out on them as the meeting's media packets do: audio (kind 2) as RTP with the AAC
// path's extra word, video key and other frames (4, 5) as RTP, the video record (8) behind the
// size head of a configuration packet. A member that registers with the session again while a
// file plays (its link was lost) is sent a stop confirmation with no file (2006), which tells a
// presenter's client to play its file on from where the loss stopped it. A member that joins the
// video channel after the record went out is handed the record and the units since the last key
// frame at once: the player sends its record once a play and forces a key frame only every 7 s,
// so it would show nothing, or only 7 s later. With an export folder, the units are also written there
// as they came: the video in start-code form (lod.h264), the audio ADTS frames (lod.aac).
// Threads: the engine main thread, as the server. Ownership: installed into a server that the
// test owns, after the host; both must outlive the server's use of it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/root_session_sender.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {

class LodRootService {
 public:
  static constexpr uint16 kLodSession = 20;

  void Install(CTestConferenceServer& server, MeetingHost& host);

  std::vector<std::string> m_requests;  // "file <url>", "play|skip|stop <url> <time>"
  size_t m_units = 0;                   // 2021 messages taken
  size_t m_positions = 0;               // 2007 messages relayed
  std::string m_exportDir;              // empty: no export

 private:
  void Answer(const std::string& message);
  void OpenChannels();
  void CloseChannels();
  void Relay(uint16 kind, uint32 stamp, const std::string& unit);
  void Export(uint16 kind, const std::string& unit);
  // Keeps a video packet as sent for a member that joins later; Welcome hands the kept ones over.
  void Keep(uint16 kind, const std::string& packet);
  void Welcome(const MeetingHost::Member& member);

  MeetingHost* m_host = nullptr;
  RootSessionSender m_sender{kLodSession};
  uint32 m_audioChannel = 0, m_videoChannel = 0;  // 0: not open
  uint16 m_audioSeq = 0, m_videoSeq = 0;
  bool m_playing = false;
  std::set<uint32> m_registered;  // nodes that registered with the session
  uint16 m_width = 0, m_height = 0, m_fps = 0;  // of the file being played
  std::string m_record;                                   // the last record packet; empty: none
  std::vector<std::pair<uint16, std::string>> m_sinceKey;  // the last key frame and the frames after it
};

}  // namespace corvane_test
