// The main of every application test program: pins the environment, then runs the cases inside
// one QApplication, with the geometry guards installed as the program installs them. Listing the cases (test discovery) needs no display and makes no application.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include "app/util/version_guards.h"
#include "tests/support/qt/pinned_environment.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) {
    return RUN_ALL_TESTS();
  }
  peltrix_test::pinEnvironment();
  QApplication app(argc, argv);
  installVersionGuards();  // before any view exists, as in the program
  return RUN_ALL_TESTS();
}
