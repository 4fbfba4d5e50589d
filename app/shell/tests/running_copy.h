// The running copy that tests and benchmarks start as a child: it shows a "visible window",
// raises itself with status 0, and prints each link handed to it as "LINK <link>"; "READY"
// once it listens. False when it could not take the instance lock.
#pragma once

#include <cstdio>

#include "app/shell/instance_channel.h"
#include "app/shell/qv_app_delegate.h"

namespace shell_test {

inline bool becomeLinkPrintingCopy() {
  QVInstanceChannel& channel = QVAppDelegate::shared()->instanceChannel();
  channel.visibleWindow = [] { return true; };
  channel.raise = [] { return 0; };
  channel.linkReceived = [](const QString& link) {
    std::printf("LINK %s\n", qPrintable(link));
    std::fflush(stdout);
    return true;
  };
  if (!channel.tryBecomePrimary()) return false;
  std::printf("READY\n");
  std::fflush(stdout);
  return true;
}

}  // namespace shell_test
