/*
 * Builds and rewrites H.264 layouts over plain byte buffers. H264_write_nalu_flv sorts units by
 * NAL type: slices accumulate in the context's frame buffer, while an SPS followed by a PPS fills
 * its configuration record through the Put helpers. State stays in the context between calls, so
 * units must arrive in stream order. H264ConvMp4ToAnnexBByFrame keeps no state and works from one
 * buffer into another.
 */
#include "engine/media/kernel/h264_framing.h"

#include <cstring>

namespace {
const unsigned int kMaxFrame = 2097152;
const int kRecordSize = 100;
}  // namespace

void GetChar(unsigned char* buf, int& pos, unsigned short& value) { value = buf[pos++]; }
// The byte is zero-extended, so 0xFF reads as 255 even into a signed short.
void GetChar(unsigned char* buf, int& pos, short& value) { value = buf[pos++]; }
void GetUI16(unsigned char* buf, int& pos, unsigned short& value) {
  value = static_cast<unsigned short>((buf[pos] << 8) | buf[pos + 1]);
  pos += 2;
}
// Values from 0x8000 up come out negative: FF FE reads as -2.
void GetUI16(unsigned char* buf, int& pos, short& value) {
  value = static_cast<short>((buf[pos] << 8) | buf[pos + 1]);
  pos += 2;
}
void PutChar(unsigned char* buf, int& pos, unsigned int value) { buf[pos++] = static_cast<unsigned char>(value); }
void PutUI16(unsigned char* buf, int& pos, unsigned int value) {
  buf[pos++] = static_cast<unsigned char>(value >> 8);
  buf[pos++] = static_cast<unsigned char>(value);
}
void PutData(unsigned char* buf, int& pos, unsigned char* data, int len) {
  if (len > 0) memcpy(buf + pos, data, static_cast<size_t>(len));
  pos += len;
}

// A source longer than the line is refused with dst untouched; a null source gives a line made
// wholly of fill.
bool CopyLine(void* dst, int dstLen, void* src, int srcLen, char fill) {
  if (srcLen > dstLen) return false;
  int copied = 0;
  if (src && srcLen > 0) {
    memcpy(dst, src, static_cast<size_t>(srcLen));
    copied = srcLen;
  }
  if (dstLen > copied) memset(static_cast<char*>(dst) + copied, fill, static_cast<size_t>(dstLen - copied));
  return true;
}

int H264_write_nalu_flv(H264_Context* ctx, VIDEO_FRAME_TYPE* type, unsigned char* unit, int len) {
  if (!ctx || !unit || len < 5) return 0;
  const int nal = unit[4] & 0x1F;
  if (nal == 1 || nal == 5) {
    // Summed in 64 bits so the total cannot wrap. A frame that would pass the limit is dropped,
    // and this unit starts a new one.
    if (static_cast<uint64_t>(ctx->frameLength) + static_cast<unsigned>(len) > kMaxFrame) ctx->restart = 1;
    if (ctx->restart) ctx->frameLength = 0;
    if (static_cast<uint64_t>(ctx->frameCapacity) < static_cast<uint64_t>(ctx->frameLength) + static_cast<unsigned>(len)) {
      // The spare 5000 bytes let later small slices join without another allocation.
      unsigned int capacity = ctx->frameLength + static_cast<unsigned>(len) + 5000;
      unsigned char* grown = new unsigned char[capacity];
      if (ctx->frameLength) memcpy(grown, ctx->frame, ctx->frameLength);
      delete[] ctx->frame;
      ctx->frame = grown;
      ctx->frameCapacity = capacity;
    }
    unsigned char* at = ctx->frame + ctx->frameLength;
    memcpy(at, unit, static_cast<size_t>(len));
    // The length excludes the prefix it replaces: a 1004-byte unit stores 1000, as 00 00 03 E8.
    const uint32_t n = static_cast<uint32_t>(len - 4);
    at[0] = static_cast<unsigned char>(n >> 24);
    at[1] = static_cast<unsigned char>(n >> 16);
    at[2] = static_cast<unsigned char>(n >> 8);
    at[3] = static_cast<unsigned char>(n);
    ctx->frameLength += static_cast<unsigned>(len);
    if (type) *type = nal == 1 ? VIDEO_FRAME_OTHER : VIDEO_FRAME_KEY;
    ctx->restart = 0;
    // The whole frame's size so far, not this unit's.
    return static_cast<int>(ctx->frameLength);
  }
  // The record needs 8 bytes before the SPS, len + 4 in all, so the longest unit taken is 96
  // bytes.
  if (nal == 7) {
    // The record never grows past its 100 bytes.
    if (len < 8 || len + 4 > kRecordSize) return 0;
    // Clears the PPS bit too, so a new SPS begins a new record.
    ctx->cSPSPPSFLAG = 1;
    int pos = 0;
    PutChar(ctx->record, pos, 1);
    PutChar(ctx->record, pos, unit[5]);
    PutChar(ctx->record, pos, unit[6]);
    PutChar(ctx->record, pos, unit[7]);
    // The low two bits hold the length size minus one: 3, matching the frame's 4-byte lengths.
    PutChar(ctx->record, pos, 0xFF);
    PutChar(ctx->record, pos, 0xE1);
    PutUI16(ctx->record, pos, static_cast<unsigned>(len - 4));
    PutData(ctx->record, pos, unit + 4, len - 4);
    ctx->recordLength = pos;
    if (type) *type = VIDEO_FRAME_NONE;
    return 0;
  }
  if (nal == 8) {
    // A PPS counts only once after each SPS.
    if (len > kRecordSize || (ctx->cSPSPPSFLAG & 3) != 1) return 0;
    if (ctx->recordLength + 3 + (len - 4) > kRecordSize) return 0;
    int pos = ctx->recordLength;
    PutChar(ctx->record, pos, 1);
    PutUI16(ctx->record, pos, static_cast<unsigned>(len - 4));
    PutData(ctx->record, pos, unit + 4, len - 4);
    ctx->recordLength = pos;
    ctx->cSPSPPSFLAG = 3;
    if (type) *type = VIDEO_FRAME_NONE;
    return ctx->recordLength;
  }
  // Any other unit type discards the slices gathered so far.
  ctx->frameLength = 0;
  return 0;
}

int H264ConvMp4ToAnnexBByFrame(const char* in, int inLen, char* out, int outCap) {
  if (inLen < 4 || !in || !out) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(in);
  // 64-bit positions keep a 32-bit length plus its prefix from overflowing the checks below.
  int64_t pos = 0;
  int64_t written = 0;
  while (pos < inLen) {
    const unsigned char* at = p + pos;
    const int64_t left = inLen - pos;
    int64_t prefix = 4;
    int64_t length;
    // A configuration record carried in the frame: its SPS and PPS have 2-byte lengths. The
    // bytes the test reads must be there.
    if (left >= 9 && at[0] == 1 && at[4] == 0xFF && at[5] == 0xE1 && (at[8] & 0x1F) == 7) {
      prefix = 8;
      length = (at[6] << 8) | at[7];
    } else if (left >= 4 && at[0] == 1 && (at[3] & 0x1F) == 8) {
      prefix = 3;
      length = (at[1] << 8) | at[2];
    } else {
      if (left < 4) break;
      length = (static_cast<int64_t>(at[0]) << 24) | (at[1] << 16) | (at[2] << 8) | at[3];
    }
    // A truncated unit or a full output ends the loop, leaving only whole units written.
    if (left < prefix + length || outCap - written < length + 4) break;
    char* o = out + written;
    o[0] = 0;
    o[1] = 0;
    o[2] = 0;
    o[3] = 1;
    memcpy(o + 4, at + prefix, static_cast<size_t>(length));
    written += length + 4;
    pos += prefix + length;
  }
  return static_cast<int>(written);
}
