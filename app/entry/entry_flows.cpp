/*
 * Keeps one maker slot for each kind of entry flow and adapts the two helpers to the flow
 * interface. Installing fills both slots; each later request runs the slot's maker, which builds a
 * new adapter around its own helper. Calls then pass straight through to that helper.
 */
#include "app/entry/entry_flows.h"

#include "app/entry/qv_base_launcher_helper.h"
#include "app/entry/qv_base_login_helper.h"

namespace {

// A local static is built on first use, so a maker can be set even during another unit's static
// initialisation.
QVEntryFlows::Maker& loginMaker() {
  static QVEntryFlows::Maker maker;
  return maker;
}

QVEntryFlows::Maker& launcherMaker() {
  static QVEntryFlows::Maker maker;
  return maker;
}

// One of the entry helpers as the window's flow; the start operation it lacks answers NO.
template <class Helper>
class BaseHelperFlow final : public QVEntryFlow {
 public:
  platform::Window* modalWindow() const override { return helper_->modalWindow(); }
  void setModalWindow(platform::Window* window) override { helper_->setModalWindow(window); }
  QVLoginEventViewDelegate* loginDelegate() const override { return helper_->loginDelegate(); }
  void setLoginDelegate(QVLoginEventViewDelegate* delegate) override { helper_->setLoginDelegate(delegate); }
  bool fastLoginButtonPress(QVBaseButton* sender, const QString& userName, const QString& userPassword) override {
    // Decided at compile time for each Helper. If a helper's signature stops accepting these
    // arguments, this still builds but falls to the branch answering false.
    if constexpr (requires(Helper& h) { h.fastLoginButtonPress(sender, userName, userPassword); }) {
      return helper_->fastLoginButtonPress(sender, userName, userPassword);
    } else {
      // The qualified name bypasses virtual dispatch; unqualified, this would call itself without
      // end.
      return QVEntryFlow::fastLoginButtonPress(sender, userName, userPassword);
    }
  }
  bool fastLoginWithURLLauncherCode(const QString& launcherCode) override {
    if constexpr (requires(Helper& h) { h.fastLoginWithURLLauncherCode(launcherCode); }) {
      return helper_->fastLoginWithURLLauncherCode(launcherCode);
    } else {
      return QVEntryFlow::fastLoginWithURLLauncherCode(launcherCode);
    }
  }
  void stopLogin() override { helper_->stopLogin(); }

 private:
  std::shared_ptr<Helper> helper_ = QVBaseLoginEvent::create<Helper>();
};

}  // namespace

// Flows already made are unaffected, since each holds its own helper.
void QVEntryFlows::setLoginHelperMaker(Maker maker) { loginMaker() = std::move(maker); }
void QVEntryFlows::setLauncherHelperMaker(Maker maker) { launcherMaker() = std::move(maker); }
void QVEntryFlows::installBaseHelpers() {
  setLoginHelperMaker([] { return std::make_shared<BaseHelperFlow<QVBaseLoginHelper>>(); });
  setLauncherHelperMaker([] { return std::make_shared<BaseHelperFlow<QVBaseLauncherHelper>>(); });
}
// The test comes first because calling an empty std::function throws.
QVEntryFlowRef QVEntryFlows::makeLoginHelper() { return loginMaker() ? loginMaker()() : nullptr; }
QVEntryFlowRef QVEntryFlows::makeLauncherHelper() { return launcherMaker() ? launcherMaker()() : nullptr; }
