// gMath: the mathematics routines of the pen strokes.
// Threads: deBoorPoint keeps its intermediate points in one process-wide work area and must not
// run on two threads at once (the engine main thread only).
#pragma once

class gMath {
 public:
  static constexpr int kMaxOrder = 4;
  static constexpr int kMaxControl = 256;

  // The point at t of the B-spline of order k (degree k - 1) over n control points and the
  // non-decreasing knot vector of n + k values, written to out (x, then y). With k outside 1 to
  // 4, n beyond 256 or fewer than k control points it returns at once and out is untouched.
  static void deBoorPoint(double t, int k, int n, double (*control)[2], double* knots, double* out);

 private:
  static double s_work[kMaxOrder][kMaxControl][2];
};
