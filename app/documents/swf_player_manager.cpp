/*
 * Forwards page calls to the player and passes the player's callbacks back to the current
 * delegate. Calls go straight down through player_, and without a player they do nothing or return
 * a neutral value. Callbacks come up through a Sink, which reads the manager's delegate_ each
 * time. A file-wide list of live managers lets a dying delegate clear itself wherever it is still
 * registered.
 */
#include "app/documents/swf_player_manager.h"

#include <algorithm>
#include <vector>

namespace {

// The live managers, so a delegate going away can be forgotten by each (normally just one).
std::vector<SwfPlayerManager*>& managers() {
  static std::vector<SwfPlayerManager*> all;
  return all;
}

}  // namespace

// Holds the manager rather than the delegate, so a delegate changed through setSwfPlayerDel or
// cleared on destruction takes effect at the next callback without a new sink.
class SwfPlayerManager::Sink final : public SwfPlayerSink {
 public:
  explicit Sink(SwfPlayerManager* manager) : manager_(manager) {}
  void OnBeginDraw() override { if (auto* d = manager_->delegate_) d->OnBeginDraw(); }
  void OnEndDraw() override { if (auto* d = manager_->delegate_) d->OnEndDraw(); }
  void OnSetTimer() override { if (auto* d = manager_->delegate_) d->OnSetTimer(); }
  void OnKillTimer() override { if (auto* d = manager_->delegate_) d->OnKillTimer(); }
  void NeedDraw() override { if (auto* d = manager_->delegate_) d->NeedDraw(); }
  void OnOpenComplete(int pageId) override { if (auto* d = manager_->delegate_) d->OnOpenComplete(pageId); }
  void OnNotify(bool, void*) override {}

 private:
  SwfPlayerManager* manager_;
};

SwfPlayerDelegate::~SwfPlayerDelegate() {
  for (SwfPlayerManager* manager : managers()) {
    // The comparison matters when views overlap: if view B registered after view A, destroying A
    // leaves B in place.
    if (manager->delegate_ == this) manager->delegate_ = nullptr;
  }
}

SwfPlayerManager* SwfPlayerManager::shareSwfPlayerManager() {
  // Allocated once and not deleted here, so the shared manager's destructor does not run at exit.
  static SwfPlayerManager* shared = new SwfPlayerManager(CreateSwfPlayer());
  return shared;
}

SwfPlayerManager::SwfPlayerManager(std::unique_ptr<SwfPlayerBase> player) : player_(std::move(player)) {
  managers().push_back(this);
}

SwfPlayerManager::~SwfPlayerManager() {
  // Members are destroyed in reverse order, sink_ before player_, so the player must let go of the
  // sink first.
  if (player_) player_->SetSink(nullptr);
  auto& all = managers();
  // Leaving the list keeps later delegate destructors from touching a freed manager.
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void SwfPlayerManager::setSwfPlayerSink(SwfPlayerDelegate* delegate) {
  delegate_ = delegate;
  auto sink = std::make_unique<Sink>(this);
  if (player_) player_->SetSink(sink.get());
  sink_ = std::move(sink);  // the old adapter goes only once the player holds the new one
}

bool SwfPlayerManager::isFileOpened() { return player_ && player_->IsFileOpened(); }

bool SwfPlayerManager::OpenFile(const char* swf, int swfSize, const char* xml, int xmlSize, int pageId) {
  // Negative sizes are refused before the unsigned casts, where -1 would become 4294967295.
  if (!player_ || swfSize < 0 || xmlSize < 0) return false;
  return player_->OpenFile(swf, static_cast<uint32_t>(swfSize), xml, static_cast<uint32_t>(xmlSize),
                           static_cast<uint32_t>(pageId));
}

bool SwfPlayerManager::OpenFile(const QString& swfUrl, const QString&) {
  // The UTF-8 temporary lives until the end of this expression, so its pointer is valid only
  // during the call.
  return player_ && player_->OpenFile(swfUrl.toUtf8().constData(), nullptr, 0);
}

void SwfPlayerManager::CloseFile() { if (player_) player_->CloseFile(); }
bool SwfPlayerManager::ReOpenFile() { return player_ && player_->ReOpenFile(); }
void SwfPlayerManager::Draw() { if (player_) player_->Draw(nullptr); }
void SwfPlayerManager::SetViewPort(float x, float y, float w, float h) { if (player_) player_->SetViewPort(x, y, w, h); }
void SwfPlayerManager::SetBkColor(int red, int green, int blue) { if (player_) player_->SetBkColor(red, green, blue); }
int SwfPlayerManager::GetFrameCount() { return player_ ? player_->GetFrameCount() : 0; }
void SwfPlayerManager::callOnTimer() { if (player_) player_->OnTimer(); }
void SwfPlayerManager::GotoAnimation(int step, bool animation) { if (player_) player_->GotoAnimation(step, animation); }
int SwfPlayerManager::nextAnimation() { return player_ ? player_->NextAnimation() : -1; }
bool SwfPlayerManager::IsBitmapFontEnable() { return player_ && player_->IsBitmapFontEnable(); }
void SwfPlayerManager::EnableBitmapFont(bool enable) { if (player_) player_->EnableBitmapFont(enable); }
int SwfPlayerManager::getVersion() { return player_ ? player_->GetVersion() : 0; }

const QImage& SwfPlayerManager::drawnImage() const {
  // Static, so the returned reference outlives the call when there is no player.
  static const QImage none;
  return player_ ? player_->DrawnImage() : none;
}
