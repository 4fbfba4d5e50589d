// signal_in_wav REFERENCE.wav PLAYED.wav [LAST_S]: finds the reference signal in the played
// file (the engine's file device, first channel) by normalised cross-correlation, searching its
// last LAST_S seconds (all of it when not given), and prints
//   score S pieces P level L lag T
// S the correlation coefficient at the best lag, T that lag in seconds from the file's first
// sample, L the played level against the reference's there (dB). P is the same coefficient
// taken piece by piece (0.2 s each, each at its own best lag within 0.1 s of the one before,
// weighted by the piece's energy): the jitter buffer of a loaded listener drops or stretches a
// few milliseconds now and then, or waits out a hole, which shifts all that follows and takes a
// long signal's one coefficient down, while every piece is still heard whole. Both files at 48000 Hz; the
// reference's header is read, the played file's sizes may not be fixed yet (it is still being
// written). Status 1 with a message when a file cannot be read or holds too little.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/audio_signal.h"

namespace {

constexpr int kFileRate = 48000;
// Compared at a quarter of the rate, each sample the mean of four: the signals lie below 3 kHz,
// and a whole minute then correlates in well under a second.
constexpr int kStep = 4;
constexpr int kRate = kFileRate / kStep;
constexpr size_t kPiece = kRate / 5;
constexpr size_t kSlack = kRate / 10;

std::vector<double> Quarter(const std::vector<double>& x) {
  std::vector<double> out(x.size() / kStep);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = (x[kStep * i] + x[kStep * i + 1] + x[kStep * i + 2] + x[kStep * i + 3]) / kStep;
  return out;
}

// A listener whose jitter buffer ran dry plays what follows the hole that much later, and the
// goal allows a silence of up to a second: each piece is also looked for near the place where
// the piece before it was found, up to kMaxGap either side after one that was not (the whole's
// best lag may be that of the part after the hole), so that a hole costs its own pieces, not
// every piece on the other side of it.
constexpr long kMaxGap = kRate;
constexpr double kFound = 0.5;

// The best coefficient of the piece in played[from, to) and the place it is found at.
double Near(const std::vector<double>& piece, const std::vector<double>& played, long from, long to, long* place) {
  from = std::max(0L, from);
  to = std::min(long(played.size()), to);
  if (to <= from + long(piece.size())) return 0;
  const std::vector<double> near(played.begin() + from, played.begin() + to);
  double score = 0;
  *place = from + corvane_test::DelayOf(piece, near, int(near.size() - piece.size()), &score);
  return score;
}

// The energy-weighted coefficient of the reference's pieces, each at its best lag within 0.1 s of
// `lag` or of the place the piece before it was found (as above).
double PieceScore(const std::vector<double>& reference, const std::vector<double>& played, size_t lag) {
  std::vector<double> energies;
  for (size_t at = 0; at + kPiece <= reference.size(); at += kPiece) {
    double e = 0;
    for (size_t i = at; i < at + kPiece; ++i) e += reference[i] * reference[i];
    energies.push_back(e);
  }
  double mean = 0;
  for (double e : energies) mean += e;
  mean = energies.empty() ? 0 : mean / double(energies.size());
  const long piece_length = long(kPiece), slack = long(kSlack);
  double weighted = 0, energy = 0;
  long shift = 0;  // where the last found piece was, from lag
  bool lost = true;  // the best lag of the whole may be that of the part after a hole
  for (size_t k = 0; k < energies.size(); ++k) {
    const long at = long(k * kPiece);
    const std::vector<double> piece(reference.begin() + at, reference.begin() + at + piece_length);
    const long fixed = long(lag) + at, followed = fixed + shift;
    long place = 0, other = 0;
    double score = Near(piece, played, fixed - slack, fixed + piece_length + slack, &place);
    const long wide = lost ? kMaxGap : 0;
    const double later = Near(piece, played, followed - slack - wide, followed + piece_length + slack + wide, &other);
    if (later > score) {
      score = later;
      place = other;
    }
    if (score >= kFound) {
      shift = place - fixed;
      lost = false;
    } else if (energies[k] >= 0.1 * mean) {
      lost = true;  // a quiet piece of the reference says nothing of a hole
    }
    weighted += score * energies[k];
    energy += energies[k];
  }
  return energy > 0 ? weighted / energy : 0;
}

uint32_t le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

// The first channel of a 16-bit PCM WAV file, by its chunks; empty when it is none.
std::vector<double> ReadReference(const std::string& path, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
    *why = "not a WAV file";
    return {};
  }
  int channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const size_t size = le32(b, at + 4), body = at + 8;
    if (id == "fmt " && body + 16 <= b.size()) {
      channels = uint8_t(b[body + 2]) | uint8_t(b[body + 3]) << 8;
      bits = uint8_t(b[body + 14]) | uint8_t(b[body + 15]) << 8;
    } else if (id == "data") {
      if (channels < 1 || bits != 16) {
        *why = "not 16-bit PCM";
        return {};
      }
      std::vector<double> out;
      const size_t frame = 2 * size_t(channels), end = std::min(b.size(), body + size);
      for (size_t i = body; i + frame <= end; i += frame) out.push_back(int16_t(uint8_t(b[i]) | uint8_t(b[i + 1]) << 8));
      return out;
    }
    at = body + size + (size & 1);
  }
  *why = "no data chunk";
  return {};
}

// The first channel of the played file's last `last` seconds (all of it for 0): 16-bit stereo
// after a 44-octet header whose sizes may not be fixed yet. `from` gets the first frame's index.
std::vector<double> PlayedTail(const std::string& path, double last, size_t* from) {
  constexpr size_t kHeader = 44, kFrame = 4;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const auto end = static_cast<long long>(in.tellg());
  if (end <= static_cast<long long>(kHeader)) return {};
  const size_t frames = (size_t(end) - kHeader) / kFrame;
  const size_t keep = last > 0 ? std::min(frames, size_t(last * kFileRate)) : frames;
  *from = frames - keep;
  std::string bytes(keep * kFrame, '\0');
  in.seekg(static_cast<long long>(kHeader + *from * kFrame));
  in.read(bytes.data(), static_cast<long long>(bytes.size()));
  std::vector<double> out(keep);
  for (size_t i = 0; i < keep; ++i)
    out[i] = int16_t(uint8_t(bytes[kFrame * i]) | uint8_t(bytes[kFrame * i + 1]) << 8);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: signal_in_wav REFERENCE.wav PLAYED.wav [LAST_S]\n");
    return 2;
  }
  std::string why;
  const std::vector<double> reference = Quarter(ReadReference(argv[1], &why));
  if (reference.empty()) {
    std::fprintf(stderr, "signal_in_wav: %s: %s\n", argv[1], why.empty() ? "no samples" : why.c_str());
    return 1;
  }
  const double last = argc == 4 ? std::atof(argv[3]) : 0;
  size_t from = 0;  // the first sample read, at the file's rate
  std::vector<double> played = Quarter(PlayedTail(argv[2], last, &from));
  if (played.size() < reference.size()) {
    std::fprintf(stderr, "signal_in_wav: %s holds %zu samples, fewer than the reference's %zu\n", argv[2],
                 played.size(), reference.size());
    return 1;
  }
  double score = 0;
  const int lag = corvane_test::DelayOf(reference, played, int(played.size() - reference.size()), &score);
  const std::vector<double> matched(played.begin() + lag, played.begin() + lag + long(reference.size()));
  const double level = corvane_test::Db(corvane_test::Rms(matched) / std::max(corvane_test::Rms(reference), 1e-9));
  std::printf("score %.3f pieces %.3f level %.1f lag %.3f\n", score, PieceScore(reference, played, size_t(lag)), level,
              double(from) / kFileRate + double(lag) / kRate);
  return 0;
}
