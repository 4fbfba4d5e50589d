// Ogg Speex files for speexdec, speexenc and ffmpeg: WriteOggSpeex puts wideband Speex packets
// (each holding framesPerPacket 20 ms frames) into an Ogg stream behind the Speex header and a
// comment packet; ReadOggPackets gives back every packet of an Ogg file, headers included.
// Header-only; the user links libogg and libspeex.
#pragma once

#include <ogg/ogg.h>
#include <speex/speex.h>
#include <speex/speex_header.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace media_interop {

// False when the file cannot be written. granuleStep: the samples (at 16 kHz) of one packet.
inline bool WriteOggSpeex(const std::string& path, const std::vector<std::vector<uint8_t>>& packets,
                          int framesPerPacket, int granuleStep) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  ogg_stream_state os;
  ogg_stream_init(&os, 0x5EED);
  bool ok = true;
  auto flush = [&](bool all) {
    ogg_page page;
    while (all ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
      ok = ok && fwrite(page.header, 1, static_cast<size_t>(page.header_len), f) ==
                     static_cast<size_t>(page.header_len);
      ok = ok &&
           fwrite(page.body, 1, static_cast<size_t>(page.body_len), f) == static_cast<size_t>(page.body_len);
    }
  };
  SpeexHeader header;
  speex_init_header(&header, 16000, 1, &speex_wb_mode);
  header.frames_per_packet = framesPerPacket;
  header.vbr = 0;
  int size = 0;
  char* bytes = speex_header_to_packet(&header, &size);
  ogg_packet op{};
  op.packet = reinterpret_cast<unsigned char*>(bytes);
  op.bytes = size;
  op.b_o_s = 1;
  ogg_stream_packetin(&os, &op);
  speex_header_free(bytes);
  flush(true);
  const char vendor[] = "corvane";
  std::vector<uint8_t> comment = {sizeof vendor - 1, 0, 0, 0};
  comment.insert(comment.end(), vendor, vendor + sizeof vendor - 1);
  comment.insert(comment.end(), {0, 0, 0, 0});
  op = ogg_packet{};
  op.packet = comment.data();
  op.bytes = static_cast<long>(comment.size());
  op.packetno = 1;
  ogg_stream_packetin(&os, &op);
  flush(true);
  for (size_t k = 0; k < packets.size(); ++k) {
    op = ogg_packet{};
    op.packet = const_cast<unsigned char*>(packets[k].data());
    op.bytes = static_cast<long>(packets[k].size());
    op.granulepos = static_cast<ogg_int64_t>((k + 1) * static_cast<size_t>(granuleStep));
    op.packetno = static_cast<ogg_int64_t>(k + 2);
    op.e_o_s = k + 1 == packets.size();
    ogg_stream_packetin(&os, &op);
    flush(false);
  }
  flush(true);
  ogg_stream_clear(&os);
  return fclose(f) == 0 && ok;
}

inline std::vector<std::vector<uint8_t>> ReadOggPackets(const std::string& path) {
  std::vector<std::vector<uint8_t>> packets;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return packets;
  ogg_sync_state oy;
  ogg_sync_init(&oy);
  ogg_stream_state os;
  bool streamMade = false;
  for (;;) {
    char* buffer = ogg_sync_buffer(&oy, 4096);
    size_t got = fread(buffer, 1, 4096, f);
    ogg_sync_wrote(&oy, static_cast<long>(got));
    ogg_page page;
    while (ogg_sync_pageout(&oy, &page) == 1) {
      if (!streamMade) {
        ogg_stream_init(&os, ogg_page_serialno(&page));
        streamMade = true;
      }
      ogg_stream_pagein(&os, &page);
      ogg_packet op;
      while (ogg_stream_packetout(&os, &op) == 1) packets.emplace_back(op.packet, op.packet + op.bytes);
    }
    if (got == 0) break;
  }
  if (streamMade) ogg_stream_clear(&os);
  ogg_sync_clear(&oy);
  fclose(f);
  return packets;
}

}  // namespace media_interop
