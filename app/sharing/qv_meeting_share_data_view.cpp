#include "app/sharing/qv_meeting_share_data_view.h"

#include <algorithm>

#include "app/platform/appkit/window.h"
#include "app/viewkit/resources/my_common_view.h"

using platform::Rect;

namespace {

struct Tile {
  qint64 tag;
  const char* title;
  const char* kind;
};
constexpr Tile kTiles[] = {{2, "添加白板", "白板"}, {3, "共享桌面", "桌面"}, {5, "共享程序", "程序"}, {4, "添加视频", "视频"}};
constexpr double kTileWidth = 200, kTileHeight = 204, kSpacing = 10;

}  // namespace

void QVMeetingShareDataView::initWithFrame(const Rect& frame) {
  QVMeetingBaseView::initWithFrame(frame);
  setPanelLayerBackground();
  installAllSubviews();
}

void QVMeetingShareDataView::installAllSubviews() {
  if (isInit()) return;
  QVMeetingBaseView::installAllSubviews();
  setIsInit(true);
  installWorkSubviews();
  layoutAllSubviews();
}

void QVMeetingShareDataView::layoutAllSubviews() {
  QVMeetingBaseView::layoutAllSubviews();
  layoutWorkSubviews();
}

void QVMeetingShareDataView::installWorkSubviews() {
  enterButton()->setTitle(QStringLiteral("关闭"));
  // "关闭" already leaves without a choice; a "取消" beside it would do the same. Escape still
  // cancels.
  cancelButton()->setHidden(true);
  toolsContainer()->setIsDrawFill(false);
  toolsContainer()->setIsDrawLineTop(true);
  for (const Tile& t : kTiles) {
    const QString kind = QString::fromUtf8(t.kind);
    QVShareBaseButton* tile = buttonWithRect(Rect(0, 0, kTileWidth, kTileHeight), QString::fromUtf8(t.title), t.tag,
                                             QStringLiteral("DesktopShare-icon-%1-未选@2x").arg(kind),
                                             QStringLiteral("DesktopShare-icon-%1-已选@2x").arg(kind));
    itemList_.append(tile);
    itemInfos_.insert(QString::number(t.tag), tile);
  }
  // Every tile is offered, the media tile too: it is the one way to share a media file.
  layoutWorkSubviews();
}

QVShareBaseButton* QVMeetingShareDataView::buttonWithRect(const Rect& rect, const QString& title, qint64 tag,
                                                         const QString& imageNormal, const QString& imageOver) {
  auto* tile = platform::make<QVShareBaseButton>(rect, containerView());
  tile->setTag(tag);
  tile->setTitle(title.isNull() ? QString(QLatin1String("")) : title);
  tile->setImageNormal(MyCommonView::imageWithName(imageNormal, QStringLiteral("png")));
  const QVImageDataRef over = MyCommonView::imageWithName(imageOver, QStringLiteral("png"));
  tile->setImageEnter(over);
  tile->setImagePress(over);
  tile->setImageStateOn(over);
  // The picture's place above the title is worked out from the picture: set it once it is known.
  tile->setImagePosition(platform::kImageAbove);
  tile->setWantsLayer(true);
  tile->setTarget(this);
  tile->setAction("selectButtonDidPressed");
  return tile;
}

QVShareBaseButton* QVMeetingShareDataView::itemViewAtIndex(qsizetype index) const {
  return index >= 0 && index < itemList_.size() ? itemList_[index].data() : nullptr;
}

void QVMeetingShareDataView::layoutWorkSubviews() {
  const qsizetype n = itemList_.size();
  if (n == 0 || containerView() == nullptr) return;
  const qsizetype rows = (n + 2) / 3;
  const Rect area = containerView()->bounds();
  const double c = area.size.width / 3 - kSpacing;
  // Rows 10 apart; in a panel too low for that (a small screen's) they close up so that the
  // last row stays whole.
  const double step =
      rows > 1 ? std::min(kTileHeight + kSpacing, (area.size.height - kTileHeight) / double(rows - 1)) : 0;
  for (qsizetype i = 0; i < rows; ++i) {
    for (qsizetype j = 0; j < 3; ++j) {
      QVShareBaseButton* tile = itemViewAtIndex(i * 3 + j);
      if (tile == nullptr) continue;
      tile->setFrame(Rect(j * (c + kSpacing) + (c + kSpacing - kTileWidth) / 2,
                          area.size.height - (i * step + kTileHeight), kTileWidth, kTileHeight));
    }
  }
}

void QVMeetingShareDataView::selectButtonDidPressed(const QVariant& sender) {
  auto* tile = qobject_cast<QVShareBaseButton*>(sender.value<QObject*>());
  setReturnCode(kReturnContinue);
  selectTag_ = tile != nullptr ? tile->tag() : 0;
  closePanelWindow();
}
