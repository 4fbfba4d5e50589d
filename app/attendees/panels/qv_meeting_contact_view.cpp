/*
 * Builds and lays out an attendee page of stacked strips whose video area can be folded away. The
 * containers are made once, and their children are made by the layout helpers on the first pass
 * and placed again on later ones. A single flag, is_video_view_current_is_show_, decides the video
 * height. The collapse button flips that flag and runs the layout inside an animation, and the
 * attendee table takes up the height that is freed.
 */
#include "app/attendees/panels/qv_meeting_contact_view.h"

#include "app/attendees/table/qv_contact_view.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/common_view.h"
#include "app/viewkit/resources/image_data_factory.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/base_custom_view.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/image_color_transform.h"
#include "app/viewkit/views/state_button.h"

using platform::Rect;

void QVMeetingContactView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  // Set before the subviews are installed, because that step already runs a layout that reads the
  // flag.
  is_video_view_current_is_show_ = true;
  installAllSubviews();
  updateLayerZPosition();
}

void QVMeetingContactView::installAllSubviews() {
  // A repeated call ends here, so the containers are not made twice.
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  title_container_ = platform::make<QVView>(Rect(), this);
  toolbar_container_ = platform::make<QVView>(Rect(), this);
  searchbar_container_ = platform::make<QVView>(Rect(), this);
  // A plain container that keeps its size: the earlier layout shows no video tiles.
  video_container_ = platform::make<QVView>(Rect(0, 0, kVideoWidth, kVideoHeight), this);
  contact_container_ = platform::make<QVBaseCustomView>(Rect(), this);
  contact_container_->setAutoresizesSubviews(true);
  updateLayerZPosition();
  layoutAllSubviews();
}

void QVMeetingContactView::updateLayerZPosition() {
  // The title strip lies on top and the attendee table at the bottom, with the video area above
  // the table where the two overlap.
  const std::pair<platform::View*, double> orders[] = {
      {title_container_, 10}, {toolbar_container_, 8}, {searchbar_container_, 6}, {video_container_, 2},
      {contact_container_, 0}};
  for (auto [view, z] : orders) {
    if (view == nullptr) continue;
    view->setWantsLayer(true);
    view->layer()->setZPosition(z);
  }
}

// Works from the top edge down for the title, video and table, and from the bottom edge up for the
// two lower strips. At height 800 with the video shown, the title starts at y 768, the video at
// 480 and the table at 64 with height 416. With the video folded the table still starts at 64 but
// is 704 high. Below a height of 384 with the video shown, the table's height stays at 0.
void QVMeetingContactView::layoutAllSubviews() {
  QVView::layoutAllSubviews();
  // A layout may come before the containers exist; there is nothing to place then.
  if (title_container_ == nullptr) return;
  const double W = bounds().size.width;
  const double H = bounds().size.height;
  const double video_height = is_video_view_current_is_show_ ? kVideoHeight : 0;
  const Rect title(0, H - kStrip, W, kStrip);
  const Rect video(0, H - kStrip - video_height, kVideoWidth, video_height);
  const double contact_height = std::max(H - 3 * kStrip - video_height, 0.0);
  const Rect contact(0, video.origin.y - contact_height, W, contact_height);
  const Rect empty(0, kStrip, W, kStrip);
  const Rect tools(0, 0, W, kStrip);
  // The container frames are set before the helpers run, because the title helper ends by reading
  // the video container's height to choose the button's picture.
  title_container_->setFrame(title);
  video_container_->setFrame(video);
  contact_container_->setFrame(contact);
  searchbar_container_->setFrame(empty);
  toolbar_container_->setFrame(tools);
  layoutTitleContainerSubviews(title);
  layoutSpliteContainerSubviews(video);
  layoutContactContainerSubviews(contact);
  layoutToolbarContainerSubviews(tools);
}

void QVMeetingContactView::layoutTitleContainerSubviews(const Rect& r) {
  // The title's children are made on the first layout; later passes skip this block and just set
  // the frames below.
  if (contact_icon_ == nullptr) {
    contact_icon_ = platform::make<QVBaseView>(Rect(10, 4, 24, 24), title_container_);
    if (QVImageSourceRef person = QVImageDataFactory::sharedInstance().imageSourceWithName(
            QStringLiteral("iconAreaPerson"), QStringLiteral("png")))
      contact_icon_->setImageNormal(person->imageDataWithIndex(0));
    video_hide_button_ = platform::make<QVBaseButton>(Rect(0, 4, 24, 24), title_container_);
    video_hide_button_->setImagePosition(1);
    video_hide_button_->setTarget(this);
    video_hide_button_->setAction("videoHideToggleCollapse");
    contact_label_ = platform::make<QVBaseLabel>(Rect(38, 4, 0, 24), title_container_);
    contact_label_->setText(QStringLiteral("参会人(0)"));
    contact_label_->setFont(QVBaseFont::systemFontOfSize(12));
    contact_label_->setTextColor(platform::Color::colorWithDeviceBytes(96, 96, 96));
    contact_label_->setNumberOfLines(1);
  }
  const double W = r.size.width;
  contact_icon_->setFrame(Rect(10, 4, 24, 24));
  // 72 is the label's left edge, 38, plus the button's 24 and its margin of 10. At width 384 the
  // label is 312 wide and ends at 350, where the button begins.
  contact_label_->setFrame(Rect(38, 4, std::max(0.0, W - 72), 24));
  video_hide_button_->setFrame(Rect(W - 24 - 10, 4, 24, 24));
  resetVideoHideButtonStateWhenSplitViewDidResize();
}

void QVMeetingContactView::layoutSpliteContainerSubviews(const Rect&) {
  // The inner view is made once at full size and not resized here, while its container shrinks and
  // grows around it.
  if (video_view_ != nullptr) return;
  video_view_ = platform::make<QVView>(Rect(0, 0, kVideoWidth, kVideoHeight), video_container_);
}

void QVMeetingContactView::layoutContactContainerSubviews(const Rect& r) {
  if (contact_view_ == nullptr) {
    contact_view_ = platform::make<QVContactView>(Rect(1, 0, std::max(0.0, r.size.width - 1), r.size.height),
                                                  contact_container_);
    contact_view_->setIsShowStatusTableView(false);
  }
  // One unit is left free at the left edge, and the width is kept from going negative before the
  // container has a size.
  contact_view_->setFrame(Rect(1, 0, std::max(0.0, r.size.width - 1), r.size.height));
}

void QVMeetingContactView::layoutToolbarContainerSubviews(const Rect&) {
  if (micphone_button_ == nullptr) {
    // Each row holds the address of the member to fill, so one loop can make the three buttons and
    // store them.
    const std::tuple<QVStateButton**, qint64, const char*> buttons[] = {
        {&micphone_button_, 17, "iconSetMicClose"}, {&speaker_button_, 19, "iconSetSoundClose"},
        {&capture_button_, 16, "iconSetCameraClose"}};
    for (auto [slot, tag, image] : buttons) {
      *slot = QVCommonView::contactToolsCreate(tag, QString::fromLatin1(image), QStringLiteral("png"));
      (*slot)->setTarget(this);
      (*slot)->setAction("toolbarStateButtonTouchUpInside");
      toolbar_container_->addSubview(*slot);
    }
  }
  // The buttons run left to right with gaps of 10 and are centred in the strip. Three buttons of
  // 24 x 24 would stand at x 10, 44 and 78, with y 4.
  double x = 10;
  for (QVStateButton* button : {micphone_button_, speaker_button_, capture_button_}) {
    const platform::Size size = button->frame().size;
    button->setFrame(Rect(x, (kStrip - size.height) / 2, size.width, size.height));
    x += size.width + 10;
  }
}

// The picture follows the video container's present height rather than the flag, so it is right
// only after the container's frame has been set. A height of 0 gives btnWindowsFull, anything
// above it btnWindowsMin. If the image is not found, the button keeps the pictures it had.
void QVMeetingContactView::resetVideoHideButtonStateWhenSplitViewDidResize() {
  if (video_hide_button_ == nullptr) return;
  const QString name = video_container_->frame().size.height <= 0 ? QStringLiteral("btnWindowsFull")
                                                                  : QStringLiteral("btnWindowsMin");
  if (QVImageSourceRef source = QVImageDataFactory::sharedInstance().imageSourceWithName(name, QStringLiteral("png"))) {
    video_hide_button_->setImageNormal(source->imageDataWithIndex(0));
    video_hide_button_->setImageEnter(source->imageDataWithIndex(0));
    video_hide_button_->setImagePress(source->imageDataWithIndex(1));
    video_hide_button_->setImageStateOn(source->imageDataWithIndex(1));
  }
  video_hide_button_->setNeedsDisplay(true);
}

void QVMeetingContactView::videoHideToggleCollapse(const QVariant&) {
  // The animation callbacks can run after this view is gone, so they go through a guarded pointer
  // instead of `this`.
  QPointer<QVMeetingContactView> self(this);
  if (is_video_view_current_is_show_) {
    // The flag changes before the animation starts, since the layout inside it reads the flag to
    // find the target height. The container is hidden at the end, so that the shrinking stays
    // visible.
    is_video_view_current_is_show_ = false;
    QVCoreAnimation::animateWithDuration(
        0.2, [self] { if (self) self->layoutAllSubviews(); },
        [self](bool) { if (self) self->video_container_->setHidden(true); });
    return;
  }
  // Shown before the animation so that the growth can be seen. The completion shows it once more,
  // which undoes a hide by an earlier collapse that finished in the meantime.
  video_container_->setHidden(false);
  is_video_view_current_is_show_ = true;
  QVCoreAnimation::animateWithDuration(
      0.2, [self] { if (self) self->layoutAllSubviews(); },
      [self](bool) { if (self) self->video_container_->setHidden(false); });
}
