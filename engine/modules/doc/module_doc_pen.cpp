// Pen point lists: thinning before a floating-point batch is sent, and the smooth curve a
// received floating-point step is redrawn as. The thinning passes work in place from the front
// of the array, keeping the order, with no working arrays, so they take lists of any length.
#include <cfloat>
#include <cmath>
#include <memory>

#include "engine/modules/doc/g_math.h"
#include "engine/modules/doc/module_doc.h"

namespace {

constexpr int kMaxPoints = 256;

// The turn at a point between segments a and b: the cosine and sine of the angle from a to b.
// Zero-length segments give NaN.
void Turn(const double* a, const double* b, double& cos, double& sin) {
  const double dot = a[0] * b[0] + a[1] * b[1];
  const double cross = a[0] * b[1] - a[1] * b[0];
  const double r = std::sqrt(dot * dot + cross * cross);
  cos = dot / r;
  sin = cross / r;
}

// Plain square root of the sum of squares (not hypot, which makes an infinity of a NaN).
double Distance(const double* p, const double* q) {
  const double dx = p[0] - q[0], dy = p[1] - q[1];
  return std::sqrt(dx * dx + dy * dy);
}

// A double as the nearest float, finite values beyond the float range held at its ends.
float ToFloat(double v) {
  if (v > FLT_MAX) return std::isinf(v) ? static_cast<float>(v) : FLT_MAX;
  if (v < -FLT_MAX) return std::isinf(v) ? static_cast<float>(v) : -FLT_MAX;
  return static_cast<float>(v);
}

}  // namespace

void ModuleDoc::Compress_RemoveSamePos(double (*points)[2], int& count) {
  if (count <= 0) {
    count = 0;
    return;
  }
  int kept = 1;
  for (int i = 1; i < count; ++i) {
    // A NaN compares unequal, so such a point stays.
    if (points[i][0] == points[kept - 1][0] && points[i][1] == points[kept - 1][1]) continue;
    points[kept][0] = points[i][0];
    points[kept][1] = points[i][1];
    ++kept;
  }
  count = kept;
}

void ModuleDoc::Compress_RemoveSameDir(double (*points)[2], int& count) {
  if (count <= 0) {
    count = 0;
    return;
  }
  if (count <= 2) return;
  // The turns are taken on the input as it was: the previous input point is kept aside, since
  // the kept points overwrite the front of the array (never beyond the point being looked at).
  double prev[2] = {points[0][0], points[0][1]};
  int kept = 1;
  for (int i = 1; i < count - 1; ++i) {
    const double cur[2] = {points[i][0], points[i][1]};
    const double a[2] = {cur[0] - prev[0], cur[1] - prev[1]};
    const double b[2] = {points[i + 1][0] - cur[0], points[i + 1][1] - cur[1]};
    double cos = 0, sin = 0;
    Turn(a, b, cos, sin);
    if (sin * sin > 0.000001 || cos < 0) {
      points[kept][0] = cur[0];
      points[kept][1] = cur[1];
      ++kept;
    }
    prev[0] = cur[0];
    prev[1] = cur[1];
  }
  points[kept][0] = points[count - 1][0];
  points[kept][1] = points[count - 1][1];
  count = kept + 1;
}

void ModuleDoc::Compress_PointArray(double (*points)[2], int& count, double) {
  Compress_RemoveSamePos(points, count);
  Compress_RemoveSameDir(points, count);
}

void ModuleDoc::Compress_SmoothPos(double (*points)[2], int& count, double s) {
  if (count <= 0) {
    count = 0;
    return;
  }
  const int n = count;
  if (n > kMaxPoints) return;
  double(*P)[2] = points;
  double S[kMaxPoints][2];
  for (int k = 0; k < n; ++k) {
    for (int c = 0; c < 2; ++c) {
      S[k][c] = (k >= 2 && k <= n - 3)
                    ? (P[k - 2][c] + 4 * P[k - 1][c] + 6 * P[k][c] + 4 * P[k + 1][c] + P[k + 2][c]) / 16
                    : P[k][c];
    }
    // The correction: a point the smoothing moved too far goes back; the others move halfway.
    const bool far = Distance(P[k], S[k]) > 1.5 / s;
    for (int c = 0; c < 2; ++c) S[k][c] = far ? P[k][c] : (P[k][c] + S[k][c]) / 2;
  }
  // Only points 2 to n - 3 may go: their length, turn and offset on the corrected curve.
  bool keep[kMaxPoints];
  for (int k = 0; k < n; ++k) {
    keep[k] = true;
    if (k < 2 || k > n - 3) continue;
    const double length = (Distance(S[k], S[k - 1]) + Distance(S[k + 1], S[k])) / 2;
    const double a[2] = {S[k][0] - S[k - 1][0], S[k][1] - S[k - 1][1]};
    const double b[2] = {S[k + 1][0] - S[k][0], S[k + 1][1] - S[k][1]};
    double cos = 0, sin = 0;
    Turn(a, b, cos, sin);
    const double angle = std::atan2(sin, cos) * 180 / 3.1415926;
    const double* p = S[k - 1];
    const double* q = S[k + 1];
    const double offset = std::fabs(S[k][0] * (q[1] - p[1]) + S[k][1] * (p[0] - q[0]) + p[0] * (p[1] - q[1]) +
                                    p[1] * (q[0] - p[0])) /
                          Distance(q, p);
    keep[k] = !(std::fabs(angle) < 0.5 && std::fabs(offset) < 0.5 / s && length < 1 / s);
  }
  int kept = 0;
  for (int k = 0; k < n; ++k) {
    if (!keep[k]) continue;
    P[kept][0] = S[k][0];
    P[kept][1] = S[k][1];
    ++kept;
  }
  count = kept;
}

void ModuleDoc::Freepen_Rebuild(RtAnnoFreepenF* stroke, int delay) {
  if (!stroke) return;
  std::vector<POINT_F>& points = stroke->points;
  if (points.size() >= 6 && points.size() <= static_cast<size_t>(INT32_MAX)) {
    int count = static_cast<int>(points.size());
    std::unique_ptr<double[][2]> work(new double[points.size()][2]);
    for (int i = 0; i < count; ++i) {
      work[i][0] = points[i].x;
      work[i][1] = points[i].y;
    }
    Compress_RemoveSamePos(work.get(), count);
    Compress_RemoveSameDir(work.get(), count);
    points.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) points[i] = POINT_F{ToFloat(work[i][0]), ToFloat(work[i][1])};
  }
  stroke->delay = delay < 1 ? 0 : delay > 2000 ? 2000 : static_cast<uint32_t>(delay);
}

void ModuleDoc::AppendSmoothedCurve(const std::vector<POINT_F>& piece, std::vector<POINT_F>& stroke) {
  const size_t n = piece.size();
  // The order-3 curve needs 3 control points, and the evaluation holds 256.
  if (n < 3 || n > static_cast<size_t>(gMath::kMaxControl)) {
    stroke.insert(stroke.end(), piece.begin(), piece.end());
    return;
  }
  double control[gMath::kMaxControl][2];
  for (size_t i = 0; i < n; ++i) {
    control[i][0] = piece[i].x;
    control[i][1] = piece[i].y;
  }
  // The clamped uniform knots: 0, 0, 0, (i - 2) / (n - 2) for i = 3 to n - 1, then 1, 1, 1.
  double knots[gMath::kMaxControl + 3];
  for (size_t i = 0; i < n + 3; ++i)
    knots[i] = i < 3 ? 0.0 : i >= n ? 1.0 : static_cast<double>(i - 2) / static_cast<double>(n - 2);
  stroke.reserve(stroke.size() + 101);
  for (int s = 0; s <= 100; ++s) {
    double out[2] = {0, 0};
    gMath::deBoorPoint(s / 100.0, 3, static_cast<int>(n), control, knots, out);
    stroke.push_back(POINT_F{ToFloat(out[0]), ToFloat(out[1])});
  }
}
