#include "engine/modules/doc/g_math.h"

#include <algorithm>

double gMath::s_work[gMath::kMaxOrder][gMath::kMaxControl][2];

void gMath::deBoorPoint(double t, int k, int n, double (*control)[2], double* knots, double* out) {
  if (k < 1 || k > kMaxOrder || n > kMaxControl || n < k) return;
  // The span: knots[a + k - 1] < t <= knots[a + k], within 0 <= a <= n - k: the number of the
  // knots k to n - 1 below t, which are in order (a NaN t is below none).
  const int a = static_cast<int>(std::lower_bound(knots + k, knots + n, t) - (knots + k));
  for (int j = 0; j < k; ++j) {
    s_work[0][a + j][0] = control[a + j][0];
    s_work[0][a + j][1] = control[a + j][1];
  }
  for (int r = 1; r < k; ++r) {
    for (int j = 0; j <= k - r - 1; ++j) {
      const double alpha = (t - knots[a + r + j]) / (knots[a + k + j] - knots[a + r + j]);
      for (int c = 0; c < 2; ++c)
        s_work[r][a + j][c] = (1 - alpha) * s_work[r - 1][a + j][c] + alpha * s_work[r - 1][a + j + 1][c];
    }
  }
  out[0] = s_work[k - 1][a][0];
  out[1] = s_work[k - 1][a][1];
}
