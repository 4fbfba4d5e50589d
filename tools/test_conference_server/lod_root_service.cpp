/*
 * Plays the root server of the live-on-demand session: one client's file messages open an audio
 * and a video channel, and its media units are packed and sent out on them. Answer decodes each
 * message and drives the channels, Relay and Export. Keep holds the latest decoder record and the
 * frames since the last key frame, which Welcome replays to a member joining the video channel
 * late. Stopping closes the channels and empties that store.
 */
#include "tools/test_conference_server/lod_root_service.h"

#include <cstdio>

#include "engine/base/smart_pointer.h"
#include "engine/pdu/live_on_demand_pdu.h"
#include "engine/pdu/session_pdu.h"

namespace corvane_test {

namespace {

// Each message class has an encoder of its own (the base's writes the type only).
template <class Pdu>
std::string Encoded(const Pdu& pdu) {
  // A failed encoding gives an empty string. The argument must have its concrete type, since that
  // type selects the encoder.
  CDataPackage pkg(1024);
  return pdu.Encode(pkg) == 0 ? pkg.FlattenPackage() : std::string();
}

constexpr uint16 kAudioSession = 1;
constexpr uint16 kVideoSession = 2;
constexpr uint16 kAudioKind = 2;
constexpr uint16 kKeyKind = 4;
constexpr uint16 kRecordKind = 8;
// Frames kept after a key frame: a forced key comes every 7 s, at most 15 frames a second.
constexpr size_t kMostKept = 256;
constexpr uint8 kAacPayload = 105;
constexpr uint8 kVideoPayload = 96;
constexpr uint32 kAudioSource = 0x10D0A001, kVideoSource = 0x10D0A002;
const char* const kAudioChannel = "A_LIVE_ON_DEMAND";
const char* const kVideoChannel = "V_LIVE_ON_DEMAND";

// Writes the low bytes of v, highest first: 0x1234 in two bytes is 12 34. bytes may be at most 4,
// the width of v.
void Be(std::string& out, uint32 v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Le16(std::string& out, uint16 v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

// The 12-byte RTP fixed header (version 2, no CSRC).
std::string RtpHead(uint8 payload, uint16 seq, uint32 stamp, uint32 source) {
  // 0x80 is version 2 with padding, extension and CSRC count all zero. The payload type fills the
  // second byte with its marker bit clear.
  std::string h;
  h.push_back(static_cast<char>(0x80));
  h.push_back(static_cast<char>(payload));
  Be(h, seq, 2);
  Be(h, stamp, 4);
  Be(h, source, 4);
  return h;
}

// Does no bounds check; the callers make sure that at + bytes lies within s.
uint32 ReadBe(const std::string& s, size_t at, int bytes) {
  uint32 v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<uint8>(s[at + static_cast<size_t>(i)]);
  return v;
}

// The parameter sets of an AVC decoder configuration record, each behind a start code; empty
// when the record is cut short.
std::string RecordAnnexB(const std::string& record) {
  // The length is given because the string starts with zero bytes, which would otherwise end it at
  // once.
  static const std::string start("\0\0\0\1", 4);
  std::string out;
  // The first five bytes hold version, profile, compatibility, level and length size. Then come
  // the sequence sets, counted in the low five bits (E1 means one), and the picture sets, counted
  // in a whole byte.
  size_t at = 5;
  for (int list = 0; list < 2; ++list) {
    if (at >= record.size()) return {};
    const unsigned count = static_cast<uint8>(record[at++]) & (list == 0 ? 0x1F : 0xFF);
    for (unsigned i = 0; i < count; ++i) {
      if (at + 2 > record.size()) return {};
      const size_t len = ReadBe(record, at, 2);
      if (at + 2 + len > record.size()) return {};
      out += start + record.substr(at + 2, len);
      at += 2 + len;
    }
  }
  return out;
}

// A frame of 4-byte big-endian NAL lengths in start-code form; empty when a length overruns.
std::string FrameAnnexB(const std::string& frame) {
  std::string out;
  // 00 00 00 02 65 88 becomes 00 00 00 01 65 88. One overrunning length discards the units already
  // converted too, while fewer than four bytes left at the end are ignored.
  for (size_t at = 0; at + 4 <= frame.size();) {
    const size_t len = ReadBe(frame, at, 4);
    if (at + 4 + len > frame.size()) return {};
    out += std::string("\0\0\0\1", 4) + frame.substr(at + 4, len);
    at += 4 + len;
  }
  return out;
}

}  // namespace

void LodRootService::Install(CTestConferenceServer& server, MeetingHost& host) {
  m_host = &host;
  m_sender.Bind(server, host);
  // The earlier callback is kept and runs first, so others who listen for joins still hear of
  // them. The test for a nonzero channel keeps a join from matching while no video channel is
  // open.
  host.m_onChannelJoin = [this, before = host.m_onChannelJoin](const MeetingHost::Member& member, uint32 channel) {
    if (before) before(member, channel);
    if (m_videoChannel && channel == m_videoChannel) Welcome(member);
  };
  CTestConferenceServer::Handler relay = server.HandlerOf(1015);
  server.On(1015, [this, relay](CTestConferenceServer::Link& link, CUcPduBase& pdu) {
    auto& d = static_cast<CUcSvrSessAppData&>(pdu);
    if (d.GetDstId() != MeetingHost::SessionRootId(kLodSession) || !m_host->ByLink(link.Index())) {
      if (relay) relay(link, pdu);
      return;
    }
    Answer(d.GetData() ? d.GetData()->FlattenPackage() : std::string());
  });
  CTestConferenceServer::Handler registration = server.HandlerOf(1011);
  server.On(1011, [this, registration](CTestConferenceServer::Link& link, CUcPduBase& pdu) {
    // The earlier handler runs first, so the membership test below sees the state it leaves
    // behind.
    if (registration) registration(link, pdu);
    const MeetingHost::Member* member = m_host->ByLink(link.Index());
    if (pdu.GetDstId() != MeetingHost::SessionSvrId(kLodSession) || !member || !member->sessions.count(kLodSession))
      return;
    // The insert comes first in the condition, so a node is remembered even when nothing is
    // playing. A first registration gets no message here; a repeated one during playback gets a
    // stop, sent to that member alone.
    if (!m_registered.insert(member->node).second && m_playing)
      m_sender.ToMember(
          *member, Encoded(CUcLiveOnDemandLiveFileRspn(0, uc_live_on_demand_opt_stop, std::string(), 0)));
  });
}

void LodRootService::Answer(const std::string& message) {
  // The package points into message without owning it, so message must outlive the decoding.
  CDataPackage in(static_cast<unsigned>(message.size()), message.data(), CDataPackage::DONT_DELETE,
                  static_cast<unsigned>(message.size()));
  CUcLiveOnDemandBase* raw = nullptr;
  if (CUcLiveOnDemandBase::DecodePdu(in, raw) != 0 || !raw) return;
  CSmartPointer<CUcLiveOnDemandBase> pdu(raw);
  switch (raw->GetType()) {
    case 2020: {
      const auto* file = static_cast<CUcLiveOnDemandLocalFileInfo*>(raw);
      m_requests.push_back("file " + file->GetFileUrl());
      m_width = static_cast<uint16>(file->GetWidth());
      m_height = static_cast<uint16>(file->GetHeight());
      // Only the low 12 bits are kept as the rate: 0x1019 gives 25.
      m_fps = static_cast<uint16>(file->GetFrameRate() & 0xFFF);
      // The channels are opened before the play answer goes out, so they exist when the members
      // hear of it.
      OpenChannels();
      m_sender.ToSession(Encoded(CUcLiveOnDemandLiveFileRspnEx1(
          0, uc_live_on_demand_opt_play, file->GetFileUrl(), static_cast<unsigned>(file->GetTotalTime()),
          static_cast<unsigned>(file->GetLoopCount()), file->GetTimeStamp())));
      break;
    }
    case 2022: {
      const auto* rq = static_cast<CUcLiveOnDemandLiveFile_extension*>(raw);
      const char* names[] = {"play ", "skip ", "stop "};
      const auto op = rq->GetOperation();
      // This check must precede the use of op as an index into the three names.
      if (op > uc_live_on_demand_opt_stop) return;
      m_requests.push_back(names[op] + rq->GetFileUrl() + " " + std::to_string(rq->GetTimeStamp()));
      if (op == uc_live_on_demand_opt_play) OpenChannels();
      if (op == uc_live_on_demand_opt_stop) CloseChannels();
      if (op == uc_live_on_demand_opt_play)
        m_sender.ToSession(Encoded(CUcLiveOnDemandLiveFileRspnEx1(
            0, op, rq->GetFileUrl(), 0, static_cast<unsigned>(rq->GetExtenValue()), rq->GetTimeStamp())));
      else
        m_sender.ToSession(Encoded(CUcLiveOnDemandLiveFileRspn(0, op, rq->GetFileUrl(), rq->GetTimeStamp())));
      break;
    }
    case 2007:
      ++m_positions;
      // Sent on exactly as received, to the whole session.
      m_sender.ToSession(message);
      break;
    case 2021: {
      const auto* unit = static_cast<CUcLiveOnDemandLocalFileData*>(raw);
      const std::string bytes = unit->GetData() ? unit->GetData()->FlattenPackage() : std::string();
      ++m_units;
      // Relay adds the packet heads for the channels, while Export gets the bare unit and writes
      // it even when no channel is open.
      Relay(unit->GetKind(), unit->GetValue(), bytes);
      Export(unit->GetKind(), bytes);
      break;
    }
    default:
      break;
  }
}

// A channel number of 0 means not open, so a second play reuses the channels instead of adding new
// ones.
void LodRootService::OpenChannels() {
  m_playing = true;
  if (!m_audioChannel) m_audioChannel = m_host->AddServerChannel(kAudioSession, kAudioChannel);
  if (!m_videoChannel) m_videoChannel = m_host->AddServerChannel(kVideoSession, kVideoChannel);
}

void LodRootService::CloseChannels() {
  m_playing = false;
  if (m_audioChannel) m_host->RemoveServerChannel(kAudioSession, kAudioChannel);
  if (m_videoChannel) m_host->RemoveServerChannel(kVideoSession, kVideoChannel);
  m_audioChannel = m_videoChannel = 0;
  // Emptied so that someone joining the next playback is not sent the record and frames of this
  // one.
  m_record.clear();
  m_sinceKey.clear();
}

// m_sinceKey is either empty or begins with a key frame, so a replay never starts with a frame
// that lacks its reference. Frames arriving while it is empty are not kept. At 15 frames a second,
// 7 seconds make 105 frames, well under the bound of 256; reaching it empties the list until the
// next key frame.
void LodRootService::Keep(uint16 kind, const std::string& packet) {
  if (kind == kRecordKind) {
    m_record = packet;
    m_sinceKey.clear();  // a new encoder's record: its key frame follows
  } else if (kind == kKeyKind) {
    m_sinceKey.assign(1, {kind, packet});
  } else if (!m_sinceKey.empty()) {
    // Past the bound the frames wait for the next key frame rather than growing without end.
    if (m_sinceKey.size() < kMostKept)
      m_sinceKey.emplace_back(kind, packet);
    else
      m_sinceKey.clear();
  }
}

// The record goes first because the decoder needs its parameter sets before any frame. The frames
// follow in their first order, with the sequence numbers and stamps they were relayed with.
void LodRootService::Welcome(const MeetingHost::Member& member) {
  if (m_record.empty()) return;
  m_host->SendFromServerTo(member, kVideoSession, m_videoChannel, kRecordKind, m_record);
  for (const auto& [kind, packet] : m_sinceKey) m_host->SendFromServerTo(member, kVideoSession, m_videoChannel, kind, packet);
}

void LodRootService::Relay(uint16 kind, uint32 stamp, const std::string& unit) {
  std::string packet;
  if (kind == kAudioKind) {
    // The length must fit the 16 bits it gets in the word after the head.
    if (!m_audioChannel || unit.empty() || unit.size() > 0xFFFF) return;
    packet = RtpHead(kAacPayload, m_audioSeq++, stamp, kAudioSource);
    // The extension bit announces the word after the head: the frame's length and a level.
    packet[0] = static_cast<char>(packet[0] | 0x10);
    // The length takes the upper half and 1 the lower: 300 bytes give 01 2C 00 01.
    Be(packet, static_cast<uint32>(unit.size()) * 65536 + 1, 4);
    m_host->SendFromServer(kAudioSession, m_audioChannel, kind, packet + unit);
    return;
  }
  if (!m_videoChannel) return;
  // A record gets an 8-byte little-endian head instead of an RTP one and uses up no sequence
  // number. For 1280x720 at 25 frames with a 40-byte record it is 00 05 D0 02 19 00 28 00.
  if (kind == kRecordKind) {
    if (unit.size() > 0xFFFF) return;
    // The decoder reads the size from the record; the head's gives the shape before it.
    Le16(packet, m_width ? m_width : 640);
    Le16(packet, m_height ? m_height : 360);
    Le16(packet, m_fps);
    Le16(packet, static_cast<uint16>(unit.size()));
    packet += unit;
  } else {
    packet = RtpHead(kVideoPayload, m_videoSeq++, stamp, kVideoSource) + unit;
  }
  // The finished packet is kept, so a late joiner gets the same bytes as the members already
  // there.
  Keep(kind, packet);
  m_host->SendFromServer(kVideoSession, m_videoChannel, kind, packet);
}

// Does nothing unless a folder was set. Audio is written as it came, video in start-code form with
// the record's parameter sets ahead of the frames that follow it. Units that convert to nothing
// are skipped.
void LodRootService::Export(uint16 kind, const std::string& unit) {
  if (m_exportDir.empty()) return;
  const bool audio = kind == kAudioKind;
  const std::string bytes = audio ? unit : kind == kRecordKind ? RecordAnnexB(unit) : FrameAnnexB(unit);
  if (bytes.empty()) return;
  // Opened for appending and closed for each unit, so the files grow across playbacks; if opening
  // fails, the unit is left out.
  if (FILE* f = std::fopen((m_exportDir + (audio ? "/lod.aac" : "/lod.h264")).c_str(), "ab")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace corvane_test
