// Signals and measurements for audio tests and benchmarks: tones, levels, the spectrum's peak
// and the delay between two signals by cross-correlation. Header-only.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane_test {

constexpr double kPi = 3.14159265358979323846;

// Interleaved 16-bit PCM of a tone, the same on every channel.
inline std::vector<int16_t> Tone(double hz, int rate, int frames, double amplitude, int channels = 1,
                                 double phase = 0) {
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * static_cast<size_t>(channels));
  for (int i = 0; i < frames; ++i) {
    auto v = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(phase + 2 * kPi * hz * i / rate)));
    for (int c = 0; c < channels; ++c) pcm[static_cast<size_t>(i) * channels + c] = v;
  }
  return pcm;
}

// One channel of interleaved PCM as doubles, from frame `from`, count frames (clipped).
inline std::vector<double> Channel(const std::vector<int16_t>& pcm, int channels, int channel, size_t from = 0,
                                   size_t count = SIZE_MAX) {
  std::vector<double> out;
  for (size_t i = from; i < pcm.size() / channels && out.size() < count; ++i)
    out.push_back(pcm[i * channels + channel]);
  return out;
}

inline double Rms(const std::vector<double>& x) {
  if (x.empty()) return 0;
  double sum = 0;
  for (double v : x) sum += v * v;
  return std::sqrt(sum / static_cast<double>(x.size()));
}

inline double Db(double ratio) { return 20 * std::log10(std::max(ratio, 1e-12)); }

// In-place radix-2 FFT; the size must be a power of 2.
inline void Fft(std::vector<std::complex<double>>& a, bool inverse = false) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = 2 * kPi / static_cast<double>(len) * (inverse ? 1 : -1);
    const std::complex<double> w(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> u(1);
      for (size_t k = 0; k < len / 2; ++k) {
        std::complex<double> t = a[i + k + len / 2] * u;
        a[i + k + len / 2] = a[i + k] - t;
        a[i + k] += t;
        u *= w;
      }
    }
  }
}

// Magnitudes of the FFT of the first n samples (n a power of 2) under a Hann window.
inline std::vector<double> Spectrum(const std::vector<double>& x, size_t n) {
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < n && i < x.size(); ++i)
    a[i] = x[i] * (0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n)));
  Fft(a);
  std::vector<double> mag(n / 2);
  for (size_t i = 0; i < n / 2; ++i) mag[i] = std::abs(a[i]);
  return mag;
}

// The frequency of the spectrum's largest bin over n samples at rate, and the bin width.
inline double PeakHz(const std::vector<double>& x, size_t n, int rate) {
  std::vector<double> mag = Spectrum(x, n);
  size_t peak = static_cast<size_t>(std::max_element(mag.begin() + 1, mag.end()) - mag.begin());
  return static_cast<double>(peak) * rate / static_cast<double>(n);
}

// The lag d (0 to maxLag) at which y[i + d] best matches x[i], by normalised cross-correlation
// through the FFT; score gets the correlation coefficient at that lag.
inline int DelayOf(const std::vector<double>& x, const std::vector<double>& y, int maxLag, double* score = nullptr) {
  size_t n = 1;
  while (n < x.size() + y.size()) n <<= 1;
  std::vector<std::complex<double>> a(n), b(n);
  for (size_t i = 0; i < x.size(); ++i) a[i] = x[i];
  for (size_t i = 0; i < y.size(); ++i) b[i] = y[i];
  Fft(a);
  Fft(b);
  for (size_t i = 0; i < n; ++i) b[i] *= std::conj(a[i]);
  Fft(b, true);
  int best = 0;
  double bestValue = -1e300;
  for (int d = 0; d <= maxLag && static_cast<size_t>(d) < n; ++d) {
    if (b[static_cast<size_t>(d)].real() > bestValue) {
      bestValue = b[static_cast<size_t>(d)].real();
      best = d;
    }
  }
  if (score) {
    double xx = 0, yy = 0;
    size_t overlap = std::min(x.size(), y.size() > static_cast<size_t>(best) ? y.size() - best : 0);
    for (size_t i = 0; i < overlap; ++i) {
      xx += x[i] * x[i];
      yy += y[i + best] * y[i + best];
    }
    *score = xx > 0 && yy > 0 ? bestValue / static_cast<double>(n) / std::sqrt(xx * yy) : 0;
  }
  return best;
}

}  // namespace corvane_test
