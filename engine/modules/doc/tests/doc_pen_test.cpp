// The pen point routines against small references written here from their formulas, over
// lists of every size that matters (none, one, two, three, 256, 257, 10,000 points), repeated
// points and extreme coordinates; and the smooth curve a received step becomes.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "engine/modules/doc/g_math.h"
#include "engine/modules/doc/module_doc.h"

namespace corvane_test {
namespace {

using Pt = std::array<double, 2>;
using Pts = std::vector<Pt>;

// ---- references: plain copies from the input, no in-place work ----

Pts RefSamePos(const Pts& p) {
  // Each point is compared with the last one kept, so a run of repeats shrinks to its first point
  // while a later return to the same place stays. NaN equals nothing, so points holding NaN are
  // all kept.
  Pts out;
  for (const Pt& q : p)
    if (out.empty() || !(q[0] == out.back()[0] && q[1] == out.back()[1])) out.push_back(q);
  return out;
}

// Cosine and sine of the turn at the middle point, from the dot and cross products of the two legs
// divided by their common length factor. If either leg has no length, this is 0 / 0 and both
// results are NaN.
void RefTurn(const Pt& from, const Pt& at, const Pt& to, double& cos, double& sin) {
  const double ax = at[0] - from[0], ay = at[1] - from[1];
  const double bx = to[0] - at[0], by = to[1] - at[1];
  const double dot = ax * bx + ay * by;
  const double cross = ax * by - ay * bx;
  const double r = std::sqrt(dot * dot + cross * cross);
  cos = dot / r;
  sin = cross / r;
}

// Drops inner points where the line goes straight on. The turn is measured between neighbours in
// the input, not between points already kept, and both ends always stay.
Pts RefSameDir(const Pts& p) {
  Pts out;
  for (size_t i = 0; i < p.size(); ++i) {
    bool keep = i == 0 || i + 1 == p.size();
    if (!keep) {
      double cos = 0, sin = 0;
      RefTurn(p[i - 1], p[i], p[i + 1], cos, sin);
      // The sine limit is 0.001, about 0.057 degrees. A full reversal has sine 0 as well, so the
      // cosine test is what keeps it. With NaN both comparisons are false, and a point next to a
      // repeat is dropped.
      keep = sin * sin > 0.000001 || cos < 0;
    }
    if (keep) out.push_back(p[i]);
  }
  return out;
}

double Len(const Pt& a, const Pt& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]));
}

// Three passes: a weighted mean of five neighbours, a limit on how far a point moves, and the
// removal of points that hardly bend the line. The first two and last two points neither move nor
// go.
Pts RefSmooth(const Pts& p, double s) {
  const size_t n = p.size();
  Pts S = p;
  // Written as k + 3 <= n because n - 3 would wrap round for short lists, the size being unsigned.
  // The means read p and write S, so no point is averaged from neighbours already smoothed.
  for (size_t k = 2; k + 3 <= n; ++k)
    for (int c = 0; c < 2; ++c)
      S[k][c] = (p[k - 2][c] + 4 * p[k - 1][c] + 6 * p[k][c] + 4 * p[k + 1][c] + p[k + 2][c]) / 16;
  for (size_t k = 0; k < n; ++k) {
    // A point that would move more than 1.5 / s goes back to where it was; the others move only
    // half the way to their mean.
    if (Len(p[k], S[k]) > 1.5 / s)
      S[k] = p[k];
    else
      S[k] = {(p[k][0] + S[k][0]) / 2, (p[k][1] + S[k][1]) / 2};
  }
  Pts out;
  for (size_t k = 0; k < n; ++k) {
    bool drop = false;
    if (k >= 2 && k + 3 <= n) {
      // L is the mean length of the two legs at the point, A its turn in degrees and H its
      // distance from the line through its neighbours. The neighbours come from S even if the one
      // before was just dropped.
      const double L = (Len(S[k], S[k - 1]) + Len(S[k + 1], S[k])) / 2;
      double cos = 0, sin = 0;
      RefTurn(S[k - 1], S[k], S[k + 1], cos, sin);
      const double A = std::atan2(sin, cos) * 180 / 3.1415926;
      const Pt& a = S[k - 1];
      const Pt& b = S[k + 1];
      const double H = std::fabs(S[k][0] * (b[1] - a[1]) + S[k][1] * (a[0] - b[0]) + a[0] * (a[1] - b[1]) +
                                 a[1] * (b[0] - a[0])) /
                       Len(b, a);
      // All three must be small for a point to go. A NaN in one of them makes its comparison
      // false, so the point stays.
      drop = std::fabs(A) < 0.5 && std::fabs(H) < 0.5 / s && L < 1 / s;
    }
    if (!drop) out.push_back(S[k]);
  }
  return out;
}

// The clamped uniform quadratic B-spline by its basis functions (Cox and de Boor's recursion):
// spans closed on the right, the first closed on the left at t = 0.
Pt RefCurve(const Pts& p, double t) {
  const int n = static_cast<int>(p.size()), k = 3;
  std::vector<double> u(n + k);
  // Three knots at 0, three at 1 and even steps between them: four points give 0, 0, 0, 0.5, 1, 1,
  // 1.
  for (int i = 0; i < n + k; ++i) u[i] = i < 3 ? 0.0 : i >= n ? 1.0 : static_cast<double>(i - 2) / (n - 2);
  std::function<double(int, int)> N = [&](int i, int order) -> double {
    // Closing spans on the right puts t = 1 in the last span of nonzero length; t = 0 would then
    // lie in none, hence its own test.
    if (order == 1) return (t == 0 ? (u[i] <= t && t < u[i + 1]) : (u[i] < t && t <= u[i + 1])) ? 1.0 : 0.0;
    double v = 0;
    // Repeated knots make spans of no length; their terms count as 0 and are skipped, which avoids
    // dividing by zero.
    if (u[i + order - 1] > u[i]) v += (t - u[i]) / (u[i + order - 1] - u[i]) * N(i, order - 1);
    if (u[i + order] > u[i + 1]) v += (u[i + order] - t) / (u[i + order] - u[i + 1]) * N(i + 1, order - 1);
    return v;
  };
  Pt out = {0, 0};
  for (int i = 0; i < n; ++i) {
    const double w = N(i, k);
    if (w == 0) continue;
    out[0] += w * p[i][0];
    out[1] += w * p[i][1];
  }
  return out;
}

// ---- the module's routines over a copy ----

template <class F>
Pts Apply(const Pts& in, F routine) {
  // The routines work in place on an array of pairs and lower the count, so the points are laid
  // out flat here and only the first count pairs are read back.
  std::vector<double> flat;
  for (const Pt& q : in) flat.insert(flat.end(), {q[0], q[1]});
  flat.resize(flat.size() + 2);  // a valid pointer for an empty list
  int count = static_cast<int>(in.size());
  routine(reinterpret_cast<double(*)[2]>(flat.data()), count);
  EXPECT_GE(count, 0);
  EXPECT_LE(static_cast<size_t>(count), in.size());
  Pts out(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out[i] = {flat[2 * i], flat[2 * i + 1]};
  return out;
}

// Equal values, NaN equal to NaN.
bool Same(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

// A failed ASSERT leaves only this function, so lists of unequal size are not indexed, and the
// caller goes on with its next check.
void ExpectSame(const Pts& got, const Pts& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    ASSERT_TRUE(Same(got[i][0], want[i][0]) && Same(got[i][1], want[i][1]))
        << "point " << i << ": " << got[i][0] << "," << got[i][1] << " against " << want[i][0] << ","
        << want[i][1];
}

struct Stroke {
  const char* name;
  Pts points;
};

std::vector<Stroke> Strokes() {
  // In every 40 points the first ten lie straight on y = 0 and the rest wave; each thirteenth is
  // repeated. The repeats make the list longer than n, so it is cut back to hit sizes such as 256
  // and 257 exactly.
  const auto wavy = [](int n) {
    Pts p;
    for (int i = 0; i < n; ++i) {
      // straight runs, repeats, gentle and sharp turns
      const double x = (i % 40 < 10) ? i : i + std::sin(i * 0.3) * 7;
      const double y = (i % 40 < 10) ? 0.0 : std::round(std::cos(i * 0.17) * 50);
      p.push_back({x, y});
      if (i % 13 == 0) p.push_back({x, y});
    }
    p.resize(static_cast<size_t>(n));
    return p;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return {
      {"no points", {}},
      {"one point", {{3, 4}}},
      {"two points", {{0, 0}, {0, 0}}},
      {"three points", {{0, 0}, {1, 2}, {2, 0}}},
      {"256 points", wavy(256)},
      {"257 points", wavy(257)},
      {"10,000 points", wavy(10000)},
      {"only repeats", Pts(40, Pt{5, 5})},
      {"repeats between straight runs",
       {{0, 0}, {1, 1}, {1, 1}, {2, 2}, {2, 2}, {2, 2}, {3, 3}, {3, 0}, {3, 0}}},
      {"the float range's ends",
       {{FLT_MAX, FLT_MAX}, {-FLT_MAX, FLT_MAX}, {FLT_MAX, -FLT_MAX}, {FLT_MIN, 0}, {1e-45, -1e-45}, {0, 0}}},
      {"infinities and NaN", {{0, 0}, {inf, 1}, {inf, 1}, {nan, 2}, {nan, 2}, {-inf, -inf}, {1, 1}, {2, 2}}},
  };
}

TEST(DocPenTest, ThinningMatchesTheReferenceAtEverySize) {
  for (const Stroke& s : Strokes()) {
    SCOPED_TRACE(s.name);
    const Pts samePos = Apply(s.points, [](double(*p)[2], int& n) { ModuleDoc::Compress_RemoveSamePos(p, n); });
    ExpectSame(samePos, RefSamePos(s.points));
    const Pts sameDir = Apply(s.points, [](double(*p)[2], int& n) { ModuleDoc::Compress_RemoveSameDir(p, n); });
    ExpectSame(sameDir, RefSameDir(s.points));
    const Pts both = Apply(s.points, [](double(*p)[2], int& n) { ModuleDoc::Compress_PointArray(p, n, 123); });
    // The order matters. In 0,0 1,0 1,0 1,1 both middle points have a leg of no length, so the
    // direction pass alone would drop them and lose the corner; with the repeat gone first, the
    // corner is a 90 degree turn and stays.
    ExpectSame(both, RefSameDir(RefSamePos(s.points)));
    // A scale of 0.25 makes the distance limits four times as wide: a point may move 6 instead of
    // 1.5, and legs count as short below 4 instead of 1.
    for (double scale : {1.0, 0.25}) {
      const Pts smooth =
          Apply(s.points, [scale](double(*p)[2], int& n) { ModuleDoc::Compress_SmoothPos(p, n, scale); });
      // Beyond 256 points the list stays as it is.
      ExpectSame(smooth, s.points.size() > 256 ? s.points : RefSmooth(s.points, scale));
    }
  }
}

TEST(DocPenTest, ThinningExamples) {
  const auto samePos = [](const Pts& p) {
    return Apply(p, [](double(*q)[2], int& n) { ModuleDoc::Compress_RemoveSamePos(q, n); });
  };
  const auto sameDir = [](const Pts& p) {
    return Apply(p, [](double(*q)[2], int& n) { ModuleDoc::Compress_RemoveSameDir(q, n); });
  };
  ExpectSame(samePos({{0, 0}, {0, 0}, {1, 1}, {1, 1}, {0, 0}}), {{0, 0}, {1, 1}, {0, 0}});
  // The point 1,0 lies on a straight run and goes; at 2,0 the line turns by 45 degrees, so it
  // stays.
  ExpectSame(sameDir({{0, 0}, {1, 0}, {2, 0}, {3, 1}}), {{0, 0}, {2, 0}, {3, 1}});
  // A turn of 0.05 degrees goes, one of 0.06 stays, a reversal stays.
  const auto turn = [](double degrees) {
    const double r = degrees * 3.14159265358979323846 / 180;
    return Pts{{0, 0}, {1, 0}, {1 + std::cos(r), std::sin(r)}};
  };
  // The squared sines are about 0.00000076 and 0.0000011, on either side of the 0.000001 limit.
  EXPECT_EQ(sameDir(turn(0.05)).size(), 2u);
  EXPECT_EQ(sameDir(turn(0.06)).size(), 3u);
  EXPECT_EQ(sameDir({{0, 0}, {1, 0}, {0, 0}}).size(), 3u);
  // A repeated point in a straight run: only the run's ends are left.
  ExpectSame(Apply(Pts{{0, 0}, {1, 1}, {1, 1}, {2, 2}, {3, 3}},
                 [](double(*q)[2], int& n) { ModuleDoc::Compress_PointArray(q, n, 1); }),
             {{0, 0}, {3, 3}});
  // A negative count becomes 0.
  double one[1][2] = {{1, 1}};
  int count = -4;
  ModuleDoc::Compress_RemoveSameDir(one, count);
  EXPECT_EQ(count, 0);
  count = -1;
  ModuleDoc::Compress_SmoothPos(one, count, 1);
  EXPECT_EQ(count, 0);
  // Five points: only the middle one can move or go.
  const auto smooth = [](const Pts& p) {
    return Apply(p, [](double(*q)[2], int& n) { ModuleDoc::Compress_SmoothPos(q, n, 1); });
  };
  const Pts bent = {{0, 0}, {1, 0}, {2, 0.1}, {3, 0}, {4, 0}};
  // The mean of y is 6 * 0.1 / 16 = 0.0375, and halfway there from 0.1 is 0.06875. The point stays
  // because it still turns the line by nearly 8 degrees.
  ExpectSame(smooth(bent), {bent[0], bent[1], {2, (0.1 + 0.6 / 16) / 2}, bent[3], bent[4]});
  const Pts flat = {{0, 0}, {0.5, 0}, {1, 0.001}, {1.5, 0}, {2, 0}};
  // Here the middle point turns the line by about 0.16 degrees, lies under 0.001 off it and has
  // legs of about 0.5, so all three limits are met and it goes.
  ExpectSame(smooth(flat), {flat[0], flat[1], flat[3], flat[4]});
  ExpectSame(smooth({{3, 4}}), {{3, 4}});
}

TEST(DocPenTest, CurvePointsOfOrderThree) {
  double control[3][2] = {{0, 0}, {1, 2}, {2, 0}};
  double knots[6] = {0, 0, 0, 1, 1, 1};
  double out[2] = {-1, -1};
  // At t = 0.5 the three control points weigh 1/4, 1/2 and 1/4, so x = 0.5 + 0.5 and y = 0.5 * 2,
  // both 1.
  gMath::deBoorPoint(0.5, 3, 3, control, knots, out);
  EXPECT_DOUBLE_EQ(out[0], 1);
  EXPECT_DOUBLE_EQ(out[1], 1);
  // With three equal knots at each end, the curve starts and finishes exactly on the outer control
  // points, t = 1 included.
  gMath::deBoorPoint(0, 3, 3, control, knots, out);
  EXPECT_EQ(out[0], 0);
  gMath::deBoorPoint(1, 3, 3, control, knots, out);
  EXPECT_EQ(out[0], 2);
  // Order 5, 257 control points, fewer control points than the order: out is untouched.
  double sevens[2] = {7, 7};
  std::vector<double> many(2 * 257, 1.0), manyKnots(260, 0.0);
  gMath::deBoorPoint(0.5, 5, 3, control, knots, sevens);
  gMath::deBoorPoint(0.5, 3, 257, reinterpret_cast<double(*)[2]>(many.data()), manyKnots.data(), sevens);
  gMath::deBoorPoint(0.5, 3, 2, control, knots, sevens);
  EXPECT_EQ(sevens[0], 7);
  EXPECT_EQ(sevens[1], 7);
}

// A double as the module hands it to a float: finite values beyond the range held at its ends.
float Clamp(double v) {
  // NaN must be passed on before the limits are applied, as fmin and fmax would return the other
  // argument and turn it into a finite number. The limits are needed because converting a finite
  // double beyond the float range is undefined.
  if (std::isnan(v) || std::isinf(v)) return static_cast<float>(v);
  return static_cast<float>(std::fmax(-FLT_MAX, std::fmin(FLT_MAX, v)));
}

TEST(DocPenTest, AReceivedPieceBecomes101CurvePointsOrStaysAsItCame) {
  for (const Stroke& s : Strokes()) {
    SCOPED_TRACE(s.name);
    std::vector<POINT_F> piece;
    for (const Pt& q : s.points) piece.push_back({Clamp(q[0]), Clamp(q[1])});
    std::vector<POINT_F> stroke = {{-1, -1}};  // what the stroke held already stays first
    ModuleDoc::AppendSmoothedCurve(piece, stroke);
    ASSERT_FALSE(stroke.empty());
    EXPECT_EQ(stroke[0].x, -1);
    const size_t n = piece.size();
    // Below three points there is no curve of order three, and above 256 none is made; the piece
    // is then appended unchanged.
    if (n < 3 || n > 256) {
      ASSERT_EQ(stroke.size(), n + 1);
      for (size_t i = 0; i < n; ++i)
        ASSERT_TRUE(Same(stroke[i + 1].x, piece[i].x) && Same(stroke[i + 1].y, piece[i].y)) << i;
      continue;
    }
    // The one point held before plus 101 curve points, for t from 0 to 1 in steps of 0.01.
    ASSERT_EQ(stroke.size(), 102u);
    if (std::string(s.name) == "infinities and NaN") continue;  // no crash and its size are all
    Pts control;
    for (const POINT_F& q : piece) control.push_back({q.x, q.y});
    EXPECT_EQ(stroke[1].x, piece.front().x);
    EXPECT_EQ(stroke[1].y, piece.front().y);
    EXPECT_EQ(stroke[101].x, piece.back().x);
    EXPECT_EQ(stroke[101].y, piece.back().y);
    for (int i = 0; i <= 100; ++i) {
      const Pt want = RefCurve(control, i / 100.0);
      for (int c = 0; c < 2; ++c) {
        const double got = c == 0 ? stroke[i + 1].x : stroke[i + 1].y;
        const double w = Clamp(want[c]);
        // The tolerance is relative for large coordinates and absolute below 1, since the results
        // have passed through floats.
        ASSERT_LE(std::fabs(got - w), 1e-5 * std::fmax(1.0, std::fabs(w))) << "t=" << i / 100.0 << " c=" << c;
      }
    }
  }
}

TEST(DocPenTest, ABatchIsThinnedFromSixPointsAndItsDelayHeldTo2000) {
  RtAnnoFreepenF five;
  // All inner points are on a straight line and thinning would remove them, so their staying shows
  // that five points are left alone. The negative delay becomes 0.
  five.points = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
  ModuleDoc::Freepen_Rebuild(&five, -5);
  EXPECT_EQ(five.points.size(), 5u);
  EXPECT_EQ(five.delay, 0u);
  RtAnnoFreepenF six;
  six.points = {{0, 0}, {1, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 5}};
  ModuleDoc::Freepen_Rebuild(&six, 2500);
  // The repeated 1,0 goes first, then 1,0 and 2,0 as points of a straight run; the ends and the
  // corner at 3,0 remain.
  ASSERT_EQ(six.points.size(), 3u);
  EXPECT_EQ(six.points[1].x, 3);
  EXPECT_EQ(six.points[2].y, 5);
  EXPECT_EQ(six.delay, 2000u);
  // The stroke now has three points, too few for thinning, so this call shows a delay within the
  // range being stored as given.
  ModuleDoc::Freepen_Rebuild(&six, 1234);
  EXPECT_EQ(six.delay, 1234u);
  // A null stroke must be accepted; the check is only that the call returns.
  ModuleDoc::Freepen_Rebuild(nullptr, 1);
}

}  // namespace
}  // namespace corvane_test
