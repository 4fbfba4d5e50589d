#include "app/entry/entry_flows.h"

namespace {

QVEntryFlows::Maker& loginMaker() {
  static QVEntryFlows::Maker maker;
  return maker;
}

QVEntryFlows::Maker& launcherMaker() {
  static QVEntryFlows::Maker maker;
  return maker;
}

}  // namespace

void QVEntryFlows::setLoginHelperMaker(Maker maker) { loginMaker() = std::move(maker); }
void QVEntryFlows::setLauncherHelperMaker(Maker maker) { launcherMaker() = std::move(maker); }
QVEntryFlowRef QVEntryFlows::makeLoginHelper() { return loginMaker() ? loginMaker()() : nullptr; }
QVEntryFlowRef QVEntryFlows::makeLauncherHelper() { return launcherMaker() ? launcherMaker()() : nullptr; }
