// A recorded-style arrival trace of session media for the jitter buffer, made by a small
// deterministic generator (std::minstd_rand, whose output the standard fixes): 20 ms audio
// frames and 66 ms video frames sent for a while, arriving after 60-100 ms with 2 % loss,
// about 3 % reordered by 50-90 ms more, bursts (every 5 s the link stalls for 400 ms and then
// delivers what queued at once) and one 3 s gap in which nothing arrives.
//
// Header only; shared by the jitter buffer's tests and its benchmark.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/base/smart_pointer.h"
#include "engine/pdu/session_pdu.h"

namespace corvane_test {

struct AvArrival {
  uint32_t arrivalMs;  // from the start of the trace
  uint32_t sendMs;     // the sender's timestamp, on the conference clock less the trace's base
  uint8_t kind;        // 2 audio, 3 video
  uint32_t seq;        // send order within the kind
};

struct AvTrace {
  std::vector<AvArrival> arrivals;  // in arrival order
  uint32_t sent = 0;
  uint32_t lost = 0;
  uint32_t reordered = 0;
  uint32_t gapStartMs = 0;
  uint32_t gapEndMs = 0;
};

inline AvTrace MakeAvTrace(uint32_t durationMs = 60000, uint32_t seed = 20261217) {
  AvTrace trace;
  trace.gapStartMs = durationMs / 2;
  trace.gapEndMs = trace.gapStartMs + 3000;
  std::minstd_rand rng(seed);
  auto pick = [&rng](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  struct Sent {
    uint32_t ms;
    uint8_t kind;
    uint32_t seq;
  };
  std::vector<Sent> sends;
  for (uint32_t t = 0, n = 0; t < durationMs; t += 20, ++n) sends.push_back({t, 2, n});
  for (uint32_t t = 7, n = 0; t < durationMs; t += 66, ++n) sends.push_back({t, 3, n});
  std::stable_sort(sends.begin(), sends.end(), [](const Sent& a, const Sent& b) { return a.ms < b.ms; });
  for (const Sent& s : sends) {
    ++trace.sent;
    if (pick(100) < 2) {
      ++trace.lost;
      continue;
    }
    uint32_t arrival = s.ms + 60 + pick(41);
    if (pick(100) < 3) {
      arrival += 50 + pick(41);
      ++trace.reordered;
    }
    // Every 5 s the link stalls for 400 ms; what would arrive then comes at its end.
    uint32_t phase = arrival % 5000;
    if (phase >= 4600) arrival += 5000 - phase;
    if (arrival >= trace.gapStartMs && arrival < trace.gapEndMs) {
      ++trace.lost;
      continue;
    }
    trace.arrivals.push_back({arrival, s.ms, s.kind, s.seq});
  }
  std::stable_sort(trace.arrivals.begin(), trace.arrivals.end(),
                   [](const AvArrival& a, const AvArrival& b) { return a.arrivalMs < b.arrivalMs; });
  return trace;
}

// A session app data message whose payload is an RTP packet with this timestamp: version 2
// for video; for audio (kind 2) version 3, the stamp little-endian at the payload's start, as
// the AAC path sends it (the audio the buffer orders).
inline CSmartPointer<CUcSvrSessAppData> AvMessage(uint8_t kind, uint32_t timeStamp, uint32_t dst = 0x500,
                                                  unsigned payloadBytes = 40) {
  std::string bytes(12 + std::max(payloadBytes, 4u), '\0');
  bytes[0] = static_cast<char>(kind == 2 ? 0xC0 : 0x80);
  bytes[1] = 96;
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(timeStamp >> (24 - 8 * i));
  if (kind == 2)
    for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<char>(timeStamp >> (8 * i));
  CDataPackage payload(static_cast<unsigned>(bytes.size()));
  payload.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  return new CUcSvrSessAppData(0x400115, dst, static_cast<uint16>(0x100 | kind), payload);
}

}  // namespace corvane_test
