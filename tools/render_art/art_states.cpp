/*
 * Derives the pictures of the other control states from the normal one, pixel by pixel. applyState
 * unpacks the image to plain ARGB, passes each pixel through statePixel and packs it again
 * premultiplied, while stateNamed turns a state's word into the enum value. Only the disabled
 * state changes alpha; the others shift colour alone, so the shape's soft edges survive.
 */
#include "tools/render_art/art_states.h"

#include <algorithm>
#include <cstdlib>

namespace art {
namespace {

// The primary of the palette (art/README.md).
constexpr int kPrimaryR = 0x1F, kPrimaryG = 0x6F, kPrimaryB = 0xEB;
constexpr double kOverLighter = 0.22;
constexpr double kDownDarker = 0.78;
constexpr double kDisabledOpacity = 0.38;
constexpr double kCheckedPrimaryDarker = 0.62;  // darker than down, so the two differ too

int mix(int from, int to, double t) { return std::clamp(static_cast<int>(from + (to - from) * t + 0.5), 0, 255); }

QRgb statePixel(QRgb pixel, State state) {
  const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel), a = qAlpha(pixel);
  switch (state) {
    case State::Normal:
      return pixel;
    case State::Over:
      return qRgba(mix(r, 255, kOverLighter), mix(g, 255, kOverLighter), mix(b, 255, kOverLighter), a);
    case State::Down:
      // Mixing from 0 scales the channel: 200 becomes 156.
      return qRgba(mix(0, r, kDownDarker), mix(0, g, kDownDarker), mix(0, b, kDownDarker), a);
    case State::Checked: {
      // A form already in the primary goes darker, so that its checked state still shows.
      if (std::abs(r - kPrimaryR) + std::abs(g - kPrimaryG) + std::abs(b - kPrimaryB) < 48) {
        return qRgba(mix(0, r, kCheckedPrimaryDarker), mix(0, g, kCheckedPrimaryDarker), mix(0, b, kCheckedPrimaryDarker), a);
      }
      const double darkness = 1.0 - (0.299 * r + 0.587 * g + 0.114 * b) / 255.0;
      // Dark pixels take the primary fully from a darkness of about 0.71, and white stays white.
      const double t = std::min(1.0, darkness * 1.4);
      return qRgba(mix(r, kPrimaryR, t), mix(g, kPrimaryG, t), mix(b, kPrimaryB, t), a);
    }
    case State::Disabled:
      return qRgba(r, g, b, static_cast<int>(a * kDisabledOpacity + 0.5));
  }
  return pixel;
}

}  // namespace

bool stateNamed(const QString& word, State* state) {
  // The order must match State, since the position found is cast to it.
  static const char* const kNames[kStateCount] = {"normal", "over", "down", "checked", "disabled"};
  for (int i = 0; i < kStateCount; ++i) {
    if (word == QLatin1String(kNames[i])) {
      *state = static_cast<State>(i);
      return true;
    }
  }
  return false;
}

QImage applyState(const QImage& normal, State state) {
  // The mixing needs straight colours; on premultiplied ones, lightening could push a channel
  // above its alpha.
  QImage image = normal.convertToFormat(QImage::Format_ARGB32);
  if (state != State::Normal) {
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) row[x] = statePixel(row[x], state);
    }
  }
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace art
