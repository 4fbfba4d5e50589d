#include "engine/outside/voe/wav_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/base/write_all.h"
#include "engine/outside/voe/resampler.h"

namespace voe {

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

bool Fail(std::string* reason, const char* text) {
  if (reason) *reason = text;
  return false;
}

}  // namespace

namespace {

// ParseWav's walk up to the first data chunk: the format into out, where the chunk's body
// starts and the size its header gives.
bool FindData(const uint8_t* data, size_t length, WavAudio& out, std::string* reason, size_t& dataAt,
              uint64_t& dataSize) {
  out = WavAudio();
  if (!data || length < 12 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0)
    return Fail(reason, "not a RIFF WAVE file");
  size_t at = 12;
  bool haveFormat = false;
  while (at + 8 <= length) {
    const uint8_t* chunk = data + at;
    uint64_t size = Le32(chunk + 4);
    size_t body = at + 8;
    size_t left = length - body;
    if (memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || size > left) return Fail(reason, "short fmt chunk");
      uint16_t format = Le16(data + body);
      int channels = Le16(data + body + 2);
      uint32_t rate = Le32(data + body + 4);
      int bits = Le16(data + body + 14);
      if (format == 0xFFFE && size >= 26) format = Le16(data + body + 24);  // the sub-format's tag
      if (format != 1) return Fail(reason, "not PCM");
      if (bits != 16) return Fail(reason, "not 16-bit samples");
      if (channels < 1 || channels > 32 || rate < 1 || rate > 384000) return Fail(reason, "bad rate or channels");
      out.channels = channels;
      out.rate = static_cast<int>(rate);
      haveFormat = true;
    } else if (memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return Fail(reason, "data before fmt");
      dataAt = body;
      dataSize = size;
      return true;
    }
    uint64_t next = body + size + (size & 1);
    if (next > length) break;
    at = static_cast<size_t>(next);
  }
  return Fail(reason, haveFormat ? "no data chunk" : "no fmt chunk");
}

// The whole frames of a data chunk whose body starts at dataAt in length octets. Streams
// written to a pipe carry no true size: what there is is taken.
size_t DataSamples(const WavAudio& wav, size_t length, size_t dataAt, uint64_t dataSize) {
  const size_t left = length - dataAt;
  const size_t take = dataSize > left ? left : static_cast<size_t>(dataSize);
  const size_t channels = static_cast<size_t>(wav.channels);
  return take / (2u * channels) * channels;
}

// Reads count octets from offset at (fewer at the file's end); -1 on an error.
ssize_t ReadAt(int fd, void* into, size_t count, off_t at) {
  size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd, static_cast<uint8_t*>(into) + got, count - got, at + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

enum class Read { kParsed, kFailed, kHeaderBeyond };

// A regular file's samples read straight into place after its header: a minute of 48 kHz
// stereo is 11 MB, which a whole image first would copy and fault in once more. kHeaderBeyond:
// the first octets read hold no whole header, and the file goes on (the image path then).
Read ReadRegularWav(int fd, size_t size, WavAudio& out, std::string* reason) {
  std::vector<uint8_t> head(std::min<size_t>(size, 64u << 10));
  const ssize_t got = ReadAt(fd, head.data(), head.size(), 0);
  if (got < 0) {
    Fail(reason, "cannot read");
    return Read::kFailed;
  }
  size_t dataAt = 0;
  uint64_t dataSize = 0;
  if (!FindData(head.data(), static_cast<size_t>(got), out, reason, dataAt, dataSize))
    return static_cast<size_t>(got) < size ? Read::kHeaderBeyond : Read::kFailed;
  out.samples.resize(DataSamples(out, size, dataAt, dataSize));
  const ssize_t read = ReadAt(fd, out.samples.data(), out.samples.size() * 2, static_cast<off_t>(dataAt));
  if (read < 0) {
    Fail(reason, "cannot read");
    return Read::kFailed;
  }
  const size_t channels = static_cast<size_t>(out.channels);
  out.samples.resize(static_cast<size_t>(read) / (2u * channels) * channels);  // a file cut short since
  if constexpr (std::endian::native != std::endian::little)
    for (int16_t& v : out.samples) v = static_cast<int16_t>(Le16(reinterpret_cast<const uint8_t*>(&v)));
  return Read::kParsed;
}

}  // namespace

bool ParseWav(const uint8_t* data, size_t length, WavAudio& out, std::string* reason) {
  size_t dataAt = 0;
  uint64_t dataSize = 0;
  if (!FindData(data, length, out, reason, dataAt, dataSize)) return false;
  out.samples.resize(DataSamples(out, length, dataAt, dataSize));
  for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = static_cast<int16_t>(Le16(data + dataAt + 2 * i));
  return true;
}

bool ReadWavFile(const std::string& path, WavAudio& out, std::string* reason, size_t maxBytes) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path.c_str(), "rb"), fclose);
  if (!file) return Fail(reason, "cannot open");
  struct stat info {};
  if (fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode)) {
    const size_t size = static_cast<size_t>(info.st_size);
    if (size > maxBytes) return Fail(reason, "too large");
    const Read read = ReadRegularWav(fileno(file.get()), size, out, reason);
    if (read != Read::kHeaderBeyond) return read == Read::kParsed;
  }
  // A pipe's stream, or a header longer than the first read: the whole image.
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    if (bytes.size() + got > maxBytes) return Fail(reason, "too large");
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return ParseWav(bytes.data(), bytes.size(), out, reason);
}

std::vector<int16_t> ConvertAudio(std::vector<int16_t> in, int inRate, int inChannels, int outRate,
                                  int outChannels) {
  if (inRate <= 0 || inChannels <= 0 || outRate <= 0 || outChannels <= 0) return {};
  size_t frames = in.size() / static_cast<size_t>(inChannels);
  std::vector<int16_t> mapped;
  int channels = outChannels;
  if (inChannels == outChannels) {
    mapped = std::move(in);
    mapped.resize(frames * static_cast<size_t>(inChannels));
  } else {
    // Mono first; spread after resampling, which then runs on one channel.
    channels = 1;
    mapped.resize(frames);
    for (size_t f = 0; f < frames; ++f) {
      int sum = 0;
      for (int c = 0; c < inChannels; ++c) sum += in[f * static_cast<size_t>(inChannels) + static_cast<size_t>(c)];
      mapped[f] = static_cast<int16_t>(sum / inChannels);
    }
  }
  std::vector<int16_t> rated;
  if (inRate == outRate) {
    rated.swap(mapped);
  } else {
    CSpeexResampler resampler;
    if (!resampler.Init(channels, inRate, outRate)) return {};
    resampler.Process(mapped.data(), static_cast<int>(mapped.size() / static_cast<size_t>(channels)), rated);
    resampler.Flush(rated);
  }
  if (channels == outChannels) return rated;
  std::vector<int16_t> spread(rated.size() * static_cast<size_t>(outChannels));
  for (size_t f = 0; f < rated.size(); ++f)
    for (int c = 0; c < outChannels; ++c) spread[f * static_cast<size_t>(outChannels) + static_cast<size_t>(c)] = rated[f];
  return spread;
}

namespace {

constexpr size_t kWavMostChunkBytes = 64u << 10;

// One 4-byte size field of the header, written in place.
void PatchField(int fd, const uint8_t* field, off_t at) {
  while (::pwrite(fd, field, 4, at) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool CWavWriter::Open(const std::string& path, int rate, int channels) {
  Close();
  m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (m_fd < 0) return false;
  m_samples = 0;
  m_dataBytes = 0;
  m_failed = false;
  // 100 ms of the file's sound, in whole frames.
  const size_t frameBytes = 2u * static_cast<size_t>(channels > 0 ? channels : 1);
  const size_t tenth = static_cast<size_t>(rate > 0 ? rate : 1) / 10 * frameBytes;
  m_chunkBytes = std::max(frameBytes, std::min(tenth, kWavMostChunkBytes / frameBytes * frameBytes));
  m_held.clear();
  m_held.reserve(m_chunkBytes + 4096);
  uint8_t header[44] = {};
  memcpy(header, "RIFF", 4);
  PutLe32(header + 4, 36);
  memcpy(header + 8, "WAVEfmt ", 8);
  PutLe32(header + 16, 16);
  Put16(header + 20, 1);
  Put16(header + 22, static_cast<uint16_t>(channels));
  PutLe32(header + 24, static_cast<uint32_t>(rate));
  PutLe32(header + 28, static_cast<uint32_t>(rate * channels * 2));
  Put16(header + 32, static_cast<uint16_t>(channels * 2));
  Put16(header + 34, 16);
  memcpy(header + 36, "data", 4);
  PutLe32(header + 40, 0);
  if (!WriteAllToFd(m_fd, header, sizeof header)) {
    ::close(m_fd);
    m_fd = -1;
    return false;
  }
  return true;
}

bool CWavWriter::Write(const int16_t* samples, size_t count) {
  if (m_fd < 0 || m_failed) return false;
  size_t at = m_held.size();
  m_held.resize(at + 2 * count);
  for (size_t i = 0; i < count; ++i) Put16(m_held.data() + at + 2 * i, static_cast<uint16_t>(samples[i]));
  m_samples += count;
  return m_held.size() < m_chunkBytes || WriteHeld();
}

bool CWavWriter::WriteHeld() {
  if (m_held.empty() || m_failed) return !m_failed;
  if (!WriteAllToFd(m_fd, m_held.data(), m_held.size())) {
    // Whatever went out of it is not counted: the sizes name no more than the samples before it.
    m_failed = true;
  } else {
    m_dataBytes += m_held.size();
  }
  m_held.clear();
  return !m_failed;
}

void CWavWriter::Close() {
  if (m_fd < 0) return;
  WriteHeld();
  // A RIFF size field holds 32 bits: a longer file keeps the largest size it can name.
  uint32_t data = m_dataBytes > 0xFFFFFFD3u ? 0xFFFFFFD3u : static_cast<uint32_t>(m_dataBytes);
  uint8_t field[4];
  PutLe32(field, data + 36);
  PatchField(m_fd, field, 4);
  PutLe32(field, data);
  PatchField(m_fd, field, 40);
  ::close(m_fd);
  m_fd = -1;
  m_held.clear();
}

}  // namespace voe
