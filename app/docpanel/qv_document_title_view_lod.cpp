// The document title bar's media side: the play/pause and stop looks, slider and time text of
// the media item the area hands over, and the presses sent to the media manager.
#include "app/docpanel/qv_doc_panel_hooks.h"
#include "app/docpanel/qv_document_title_view.h"
#include "app/viewkit/resources/my_common_view.h"

namespace {

// The state says which look (pause or play) the button wears, not that it is lit: on, it draws
// its normal picture, as the faded one would read as disabled.
void setLook(QVBaseButton* button, qint64 tag, const QString& normal, const QString& faded) {
  button->setTag(tag);
  const QVImageDataRef first = MyCommonView::imageWithName(normal, QStringLiteral("png"));
  button->setImageNormal(first);
  button->setImageStateOn(first);
  const QVImageDataRef second = MyCommonView::imageWithName(faded, QStringLiteral("png"));
  button->setImagePress(second);
  button->setImageDisable(second);
  button->setNeedsDisplay(true);
}

}  // namespace

void QVDocumentTitleView::updateLodToolBarWithLiveodItem(const YWLiveodItemPtr& item) {
  const int64_t state = item != nullptr ? item->lodState : 0;
  updateLodToolBarPlayPauseUIState((state & (YWLiveodItem::kStarted | YWLiveodItem::kPlaying)) != 0 ? 1 : 0);
  updateLodToolBarPlayStopUIState(1);
  if ((state & YWLiveodItem::kStarted) != 0 || item == nullptr) return;
  play_slider_view_->setLiveodItemTotalTime(item->dwTotalTime, item->dwCurrentTime);
  play_timer_label_->setText(timeTextLiveodItemTotalTime(item->dwTotalTime, item->dwCurrentTime));
}

void QVDocumentTitleView::updateLodToolBarPlayPauseUIState(int64_t state) {
  play_pause_button_->setState(state);
  if (play_pause_button_->state() == 1) {
    setLook(play_pause_button_, kPauseTag, QStringLiteral("Document-lod-暂停@2x"), QStringLiteral("Document-lod-暂停-禁用@2x"));
  } else {
    setLook(play_pause_button_, kPlayTag, QStringLiteral("Document-lod-播放@2x"), QStringLiteral("Document-lod-播放-禁用@2x"));
  }
}

void QVDocumentTitleView::updateLodToolBarPlayStopUIState(int64_t state) {
  play_stop_button_->setState(state);
  setLook(play_stop_button_, kStopTag, QStringLiteral("Document-lod-停止@2x"), QStringLiteral("Document-lod-停止-禁用@2x"));
}

QString QVDocumentTitleView::timeTextLiveodItemTotalTime(uint64_t total_ms, uint64_t current_ms) {
  const auto hms = [](uint64_t ms) {
    const uint64_t s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
  };
  return hms(current_ms) + QLatin1Char('/') + hms(total_ms);
}

void QVDocumentTitleView::playPauseButtonDidPressed(const QVariant&) {
  QVDocPanelHooks* hooks = QVDocPanelHooks::installed();
  const YWLiveodItemPtr item = hooks->currentSelectLiveodItem();
  if (item == nullptr) return;
  if (play_pause_button_->tag() == kPlayTag) hooks->callLodStart(item);
  if (play_pause_button_->tag() == kPauseTag) hooks->callLodPause(item);
}

void QVDocumentTitleView::playStopButtonDidPressed(const QVariant&) {
  QVDocPanelHooks* hooks = QVDocPanelHooks::installed();
  const YWLiveodItemPtr item = hooks->currentSelectLiveodItem();
  if (item != nullptr && play_stop_button_->tag() == kStopTag) hooks->callLodStop(item);
}
