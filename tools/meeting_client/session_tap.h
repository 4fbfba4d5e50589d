// The session tap of corvane_engine_client (--tap DIR): every packet a meeting module sends to
// its module session (Unicast, Multicast, Send2Svr) or gets from it (OnUnicast, OnBroadcast,
// OnSvrData) goes, with its wall-clock time, into DIR/session.pcap as one UDP datagram on
// 127.0.0.1. The ports name the packet: the module's end is TapModulePort(session type, kind),
// the far end TapFarPort(...), where the kind is the low byte of the packet's data flag (audio
// packets, video frames and records, control messages), so that "-d udp.port==N,rtp" hands a
// tool exactly one kind of one module. The tap wraps each module session the room binds
// (room_modules.h) in a forwarding session; nothing the engine does changes. DIR/aac.pcap holds
// the AAC voice engine's packets at its boundary (aac_boundary_tap.h: version-2 RTP before the
// version-3 framing), between kTapAacEnginePort and kTapAacFarPort.
//
// Threads: StartSessionTap on the main thread before the engine starts; sends are recorded on
// whichever thread sends (a lock guards the file), receipts on the engine main thread.
#pragma once

#include <cstdint>
#include <string>

namespace corvane_test {

constexpr uint16_t TapModulePort(unsigned sessionType, unsigned kind) {
  return static_cast<uint16_t>(20000 + sessionType * 256 + (kind & 0xFF));
}
constexpr uint16_t TapFarPort(unsigned sessionType, unsigned kind) {
  return static_cast<uint16_t>(10000 + TapModulePort(sessionType, kind));
}

constexpr uint16_t kTapAacEnginePort = 30106;
constexpr uint16_t kTapAacFarPort = 40106;

// Wraps the modules registered with the room and observes the AAC engine's boundary; false
// when DIR/session.pcap or DIR/aac.pcap cannot be made.
bool StartSessionTap(const std::string& dir);
// Datagrams the captures refused for their size (too long for IPv4), and those they wrote.
uint64_t SessionTapRefused();
uint64_t SessionTapWritten();

}  // namespace corvane_test
