// The bytes a client puts on the wire for a message, for tests that feed the server by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/base/data_package.h"

namespace corvane_test {

template <class P>
std::string Bytes(P& pdu) {
  CDataPackage pkg(static_cast<unsigned>(pdu.GetLength()));
  EXPECT_EQ(pdu.Encode(pkg), 0);
  return pkg.FlattenPackage();
}

}  // namespace corvane_test
