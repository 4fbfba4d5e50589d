// Exporters from what crosses a module session (session_tap.h's capture, ReadPcapUdp) to the
// standard containers that outside tools judge:
//   - camera and media-file video (payload type 98: an RTP header, then one whole frame of NAL
//     units with 4-byte lengths; the configuration record in a packet of its own) and the
//     desktop share's pictures (the sharing module's own messages, below) to an Annex B .h264
//     file, with H264ConvMp4ToAnnexBByFrame, and from there to MP4 with "ffmpeg -c copy" (the
//     record's SPS and PPS become the avcC extradata);
//   - AAC (version-3 packets: a 20-octet header, then one ADTS frame) to an ADTS .aac file;
//   - Speex (payload type 97: header, the 4-octet length-and-level block, three equal 40 ms
//     sub-frames) to the sub-frames of an Ogg Speex file (ogg_speex.h).
// Header-only; the user links the video kernel (corvane_video).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/media/kernel/h264_framing.h"
#include "tools/media_interop/run_program.h"

namespace media_interop {

using Bytes = std::vector<uint8_t>;

inline uint32_t ExportBe32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The fields of a version-2 RTP header that the checks read; ok false for anything else.
struct RtpView {
  bool ok = false;
  unsigned payloadType = 0;
  uint16_t sequence = 0;
  uint32_t timestamp = 0, ssrc = 0;
  size_t headerSize = 0;  // fixed header, CSRCs and, with X, the 4-octet block
  uint32_t block = 0;     // the block's value (slot << 28 | audio length << 16 | level), 0 without X
};

inline RtpView ParseRtp(const Bytes& p) {
  RtpView v;
  if (p.size() < 12 || (p[0] >> 6) != 2) return v;
  v.payloadType = p[1] & 0x7F;
  v.sequence = static_cast<uint16_t>(p[2] << 8 | p[3]);
  v.timestamp = ExportBe32(&p[4]);
  v.ssrc = ExportBe32(&p[8]);
  v.headerSize = 12 + 4u * (p[0] & 0x0F);
  if (p[0] & 0x10) {
    if (p.size() < v.headerSize + 4) return v;
    v.block = ExportBe32(&p[v.headerSize]);
    v.headerSize += 4;
  }
  v.ok = p.size() >= v.headerSize;
  return v;
}

// The configuration record of a record packet (width, height and QP-and-rate as 16-bit
// little-endian values, then the record behind its 16-bit length); empty when malformed.
inline Bytes RecordOfPacket(const Bytes& p) {
  if (p.size() < 8) return {};
  const size_t length = p[6] | p[7] << 8;
  if (p.size() < 8 + length) return {};
  return Bytes(p.begin() + 8, p.begin() + 8 + static_cast<long>(length));
}

// Start-code form of a record or a frame.
inline Bytes ToAnnexB(const Bytes& lengthPrefixed) {
  Bytes out(lengthPrefixed.size() + 64);
  const int n = H264ConvMp4ToAnnexBByFrame(reinterpret_cast<const char*>(lengthPrefixed.data()),
                                           static_cast<int>(lengthPrefixed.size()),
                                           reinterpret_cast<char*>(out.data()), static_cast<int>(out.size()));
  out.resize(static_cast<size_t>(n > 0 ? n : 0));
  return out;
}

inline bool WriteBytes(const std::string& path, const Bytes& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// A whole file; empty when it cannot be read.
inline Bytes ReadBytes(const std::string& path) {
  Bytes bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return bytes;
  uint8_t chunk[65536];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  fclose(f);
  return bytes;
}

// One sender's video: the record, then each frame packet's payload, as they came.
struct H264Export {
  Bytes record;
  std::vector<Bytes> frames;
  std::vector<uint32_t> stamps;  // the frames' RTP time stamps (milliseconds)

  // A record packet (the first one holds: the stream is one encoder's).
  void AddRecordPacket(const Bytes& packet) {
    if (record.empty()) record = RecordOfPacket(packet);
  }
  // A frame packet; false when it is not version-2 RTP of the payload type (98: the engines';
  // the test server's media-file service sends 96).
  bool AddFramePacket(const Bytes& packet, unsigned payloadType = 98) {
    const RtpView v = ParseRtp(packet);
    if (!v.ok || v.payloadType != payloadType) return false;
    frames.emplace_back(packet.begin() + static_cast<long>(v.headerSize), packet.end());
    stamps.push_back(v.timestamp);
    return true;
  }
  // A desktop-share message: a version octet and a 16-bit little-endian type, then for the
  // stream information (0x0901) the record behind its 16-bit little-endian length (the first
  // one holds), for a picture (0x0902) a key flag octet, a 32-bit little-endian time stamp and
  // the frame. False for anything else; key, when given, gets a picture's key flag.
  bool AddShareMessage(const Bytes& m, bool* key = nullptr) {
    if (m.size() < 3) return false;
    const unsigned type = m[1] | m[2] << 8;
    if (type == 0x0901) {
      if (m.size() < 5 || m.size() < 5u + (m[3] | m[4] << 8)) return false;
      if (record.empty()) record.assign(m.begin() + 5, m.begin() + 5 + (m[3] | m[4] << 8));
      return true;
    }
    if (type != 0x0902 || m.size() < 8) return false;
    if (key) *key = m[3] != 0;
    frames.emplace_back(m.begin() + 8, m.end());
    stamps.push_back(m[4] | m[5] << 8 | m[6] << 16 | uint32_t{m[7]} << 24);
    return true;
  }
  Bytes AnnexB() const {
    Bytes out = ToAnnexB(record);
    for (const Bytes& f : frames) {
      const Bytes a = ToAnnexB(f);
      out.insert(out.end(), a.begin(), a.end());
    }
    return out;
  }
  bool WriteAnnexB(const std::string& path) const { return WriteBytes(path, AnnexB()); }
};

// MP4 from an Annex B file, the stream copied; ffmpeg's own result.
inline ProgramResult Mp4FromAnnexB(const std::string& h264, const std::string& mp4, int fps) {
  return RunProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "h264", "-framerate",
                     std::to_string(fps), "-i", h264, "-c", "copy", mp4});
}

// The ADTS frames of version-3 AAC packets, back to back; packets of another form are left out.
inline Bytes AdtsOfPackets(const std::vector<Bytes>& packets) {
  Bytes out;
  for (const Bytes& p : packets) {
    if (p.size() <= 20 || (p[0] >> 6) != 3) continue;
    if (p[20] != 0xFF || (p[21] & 0xF0) != 0xF0) continue;
    out.insert(out.end(), p.begin() + 20, p.end());
  }
  return out;
}

// The 40 ms sub-frames of Speex packets (three equal ones a packet), in order.
inline std::vector<Bytes> SpeexSubFramesOfPackets(const std::vector<Bytes>& packets) {
  std::vector<Bytes> subFrames;
  for (const Bytes& p : packets) {
    const RtpView v = ParseRtp(p);
    if (!v.ok || v.payloadType != 97 || !v.block) continue;
    // The block's top four bits name the sender's slot; twelve bits of length remain.
    const size_t audio = (v.block >> 16) & 0xFFF;
    if (audio % 3 != 0 || v.headerSize + audio > p.size()) continue;
    for (size_t k = 0; k < 3; ++k) {
      const auto at = p.begin() + static_cast<long>(v.headerSize + k * audio / 3);
      subFrames.emplace_back(at, at + static_cast<long>(audio / 3));
    }
  }
  return subFrames;
}

}  // namespace media_interop
