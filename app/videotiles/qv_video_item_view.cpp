/*
 * Builds one user's video tile and keeps its stacking, layout and texts in step with the user, the
 * video size and the meeting. Setup makes the views once, lays them out, and only then registers
 * the observers whose handlers use them. A change of user goes through resetUserID, which ends the
 * old user's display before it takes the new ID; displayVideo is a separate call. Frames reach the
 * tile from QVVideoItemInfo, whose setVideoSize call refits the video view. Name and role
 * notifications end in resetVideoLabel, which reads the texts from the meeting center again and
 * lays out the label bar.
 */
#include "app/videotiles/qv_video_item_view.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/bridge/qv_meeting_manager.h"
#include "app/camera/yw_show_video_view.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/qv_user_session.h"
#include "app/platform/foundation/notification_center.h"
#include "app/util/value_conversions.h"
#include "app/videotiles/qv_video_label_bar.h"
#include "app/videotiles/qv_video_wave_value_view.h"
#include "app/videotiles/video_tiles_notifications.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/color_config.h"
#include "app/viewkit/resources/contorl_utility.h"
#include "app/viewkit/resources/image_data_factory.h"
#include "app/viewkit/resources/text_string_drawing.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/views/state_button.h"

using platform::Color;
using platform::Rect;
using platform::Size;

namespace {

constexpr double kLabelMargin = 4;
constexpr double kRecordWidth = 16;
constexpr double kMeterWidth = 40;
constexpr double kTextAllowance = 2;
constexpr double kButtonHeight = 30;
constexpr double kButtonMinWidth = 40;
constexpr double kButtonTitleAllowance = 8;
constexpr double kButtonFontSize = 13;
constexpr double kButtonEdge = 10;
constexpr double kButtonGap = 6;

Color bytes(int r, int g, int b, int a = 255) { return Color::colorWithDeviceBytes(r, g, b, a); }

// The view needs its layer before a z position can be set on it. The values order siblings: within
// video_super_ the video is at 0, the placeholder at 1, the label bar at 2 and the flash light at
// 10, while hover_super_ at 1 lies over video_super_ at 0.
void setZ(platform::View* view, double z) {
  view->setWantsLayer(true);
  view->layer()->setZPosition(z);
}

QVBaseView* filledView(const Rect& frame, platform::View* parent, const Color& fill) {
  auto* view = platform::make<QVBaseView>(frame, parent);
  view->setXRadius(0);
  view->setYRadius(0);
  view->setIsDrawFill(true);
  view->setRectFill(fill);
  return view;
}

QVBaseLabel* whiteLabel(const Rect& frame, platform::View* parent, const QString& text) {
  auto* label = platform::make<QVBaseLabel>(frame, parent);
  label->setTextColor(Color::whiteColor());
  label->setFont(QVBaseFont::systemFontOfSize(11));
  label->setNumberOfLines(1);
  label->setText(text);
  return label;
}

// The hover buttons' holder over the whole tile draws nothing itself: no painter for it at each
// frame of the video beneath.
class HoverHolder : public QVView {
 public:
  bool drawsContent() const override { return false; }
};

// Measures with the font size hoverButtonWithTag gives the buttons, so the two must change
// together. A title 26 wide gives max(8 + 26, 40) = 40, and one 39 wide gives 47.
double buttonWidth(const QVStateButton* button) {
  const double text = QVAlertTextHelper::textSizeWithAttrFont(platform::Font::systemFontOfSize(kButtonFontSize),
                                                              button->title()).width();
  return std::max(kButtonTitleAllowance + text, kButtonMinWidth);
}

double textWidth(const QVBaseLabel* label) {
  const QVBaseFontRef font = label->font();
  if (!font) return kTextAllowance;
  return kTextAllowance + NSContorlUtility::sizeForText(label->text(), font->CTFont()).width();
}

}  // namespace

QVVideoItemView::~QVVideoItemView() { uninstallNotificationCenter(); }

void QVVideoItemView::initWithFrame(const Rect& frame) {
  QVBaseView::initWithFrame(frame);
  user_id_ = 0;
  // Set before installAllSubviews, which gives it to the label bar as its fill.
  back_color_ = bytes(93, 93, 93, 159);
  setAutoresizesSubviews(true);
  installAllSubviews();
  installNotificationCenter();
}

void QVVideoItemView::installAllSubviews() {
  // A repeated call would otherwise build a second set of views and overwrite the pointers to the
  // first.
  if (isInit()) return;
  QVBaseView::installAllSubviews();
  setIsInit(true);
  const Rect b = bounds();

  video_super_ = filledView(b, this, bytes(5, 5, 5));
  setZ(video_super_, 0);
  video_view_ = platform::make<QVShowVideoView>(b, video_super_);
  setZ(video_view_, 0);
  // The tile is its user's only view: its frames may come already scaled to it.
  video_view_->setTakesPrescaledFrames(true);
  // Shown with the first frame: the placeholder covers it until then, and a window whose tiles
  // show no video composes without OpenGL.
  video_view_->setHidden(true);
  background_view_ = filledView(b, video_super_, bytes(85, 85, 85));
  setZ(background_view_, 1);
  background_label_ = platform::make<QVBaseLabel>(b, background_view_);
  background_label_->setFont(QVBaseFont::boldSystemFontOfSize(72));
  background_label_->setTextColor(bytes(172, 172, 172));
  background_label_->setTextAlignment(2);

  auto* bar = platform::make<QVVideoLabelBar>(Rect(0, 0, b.size.width, kLabelBarHeight), video_super_);
  label_super_ = bar;
  // Laid from its kept picture only over the raster pixels of the video or the placeholder.
  bar->setOpaqueBeneath([this] {
    // Worked out at each call, so the answer follows the video view: true while it is hidden or
    // draws without OpenGL.
    const YWShowVideoView* gl = video_view_ != nullptr ? video_view_->openGLView() : nullptr;
    return video_view_ == nullptr || video_view_->isHidden() || gl == nullptr || !gl->usesOpenGL();
  });
  label_super_->setXRadius(0);
  label_super_->setYRadius(0);
  label_super_->setRectFill(back_color_);
  label_super_->setIsDrawStroke(false);
  // The bar's look is its translucent colour laid twice (by its layer, then by its own fill); it
  // is redrawn over every video frame beneath it, so it is laid once, in the colour the two make:
  // alpha 1 - (1 - 159/255)^2 = 219/255.
  label_super_->setIsDrawFill(false);
  label_super_->layer()->setBackgroundColor(bytes(93, 93, 93, 219).toQColor());
  setZ(label_super_, 2);
  label_super_->setHidden(true);
  // Both texts hold only until resetVideoLabel first runs; the bar itself starts hidden, and the
  // first frame shows it.
  video_label_ = whiteLabel(Rect(), label_super_, QStringLiteral("Title "));
  video_role_label_ = whiteLabel(Rect(), label_super_, QStringLiteral("(test)"));
  record_label_ = platform::make<QVBaseView>(Rect(), label_super_);
  if (QVImageSourceRef source = QVImageDataFactory::sharedInstance().imageSourceWithName(
          QStringLiteral("iconVideoRecode"), QStringLiteral("png"))) {
    record_label_->setImageNormal(source->imageDataWithIndex(0));
  }
  record_label_->setIsImageScale(false);
  record_label_->setHidden(true);
  wave_label_ = platform::make<QVVideoWaveValueView>(Rect(), label_super_);
  wave_label_->resetUserWaveValue(0);
  // Redrawn with the bar over every video frame: drawn by the bar's own painter.
  for (platform::View* part : std::initializer_list<platform::View*>{video_label_, video_role_label_, record_label_, wave_label_})
    part->setDrawnBySuperview(true);

  flashlight_view_ = platform::make<MyFlashLightView>(b, video_super_);
  flashlight_view_->setXInsetValue(1.5);
  flashlight_view_->setYInsetValue(1.5);
  flashlight_view_->setStrokeLightWidth(1.5);
  flashlight_view_->setLightMaxCount(9);
  setZ(flashlight_view_, 10);
  flashlight_view_->setHidden(true);

  // Built, but kept out of the tree: the placeholder look is the grey numbered background.
  empty_view_.reset(platform::make<QVImageView>(b));
  if (QVImageSourceRef source = QVImageDataFactory::sharedInstance().imageSourceWithName(
          QStringLiteral("picCameraNoneL"), QStringLiteral("png"))) {
    if (QVImageDataRef cell = source->imageDataWithIndex(0)) empty_view_->setImage(cell->imageData);
  }
  empty_view_->setWantsLayer(true);
  empty_view_->layer()->setZPosition(1);

  hover_super_ = platform::make<HoverHolder>(b, this);
  hover_super_->setIsCallNextResponder(true);
  hover_super_->setCallNextResponder(this);
  setZ(hover_super_, 1);
  close_video_button_ = hoverButtonWithTag(kCloseVideoTag, QStringLiteral("关闭"));
  full_screen_button_ = hoverButtonWithTag(kFullScreenTag, QStringLiteral("全屏"));
  full_screen_button_->layer()->setZPosition(221);
  layoutAllSubviews();
}

// Makes a hidden button in hover_super_. Both buttons share one target and action, so the tag is
// what tells their presses apart; a new button needs a tag of its own.
QVStateButton* QVVideoItemView::hoverButtonWithTag(qint64 tag, const QString& title) {
  const Rect b = bounds();
  auto* button = platform::make<QVStateButton>(Rect(0, 0, kButtonMinWidth, kButtonHeight), hover_super_);
  button->setXRadius(2);
  button->setYRadius(2);
  button->setTag(tag);
  button->setTitle(QString(""));
  button->setBaseTitle(title);
  button->setFont(platform::Font::systemFontOfSize(kButtonFontSize));
  button->setFontColor(bytes(254, 254, 254));
  button->setImagePosition(0);
  button->setIsDrawFill(true);
  button->setIsDrawStroke(true);
  // Alpha scaled too: RGBA (2, 85, 160, 216).
  button->setRectFill(QVColorConfig::colorToNSColor(
      QVColorConfig::getScaleColor(QVColorConfig::bgraColorWithRed(3, 100, 189, 255), 0.85f)));
  button->setOverFill(bytes(3, 100, 189));
  button->setDownFill(bytes(17, 87, 152));
  button->setTarget(this);
  button->setAction("videoItemViewHoverButtonDidPressed");
  setZ(button, 220);
  const double w = buttonWidth(button);
  button->setFrame(Rect(b.size.width - w - kButtonEdge, (b.size.height - kButtonHeight) * 0.5, w, kButtonHeight));
  button->setHidden(true);
  return button;
}

// ---- Layout ----------------------------------------------------------------------------------

void QVVideoItemView::layoutAllSubviews() {
  QVBaseView::layoutAllSubviews();
  // The other views are not tested, so layout must run either before video_super_ is made or after
  // installAllSubviews has made them all.
  if (video_super_ == nullptr) return;
  const Rect r = bounds();
  flashlight_view_->setFrame(r);
  video_super_->setFrame(r);
  hover_super_->setFrame(r);
  empty_view_->setFrame(r);
  background_view_->setFrame(r);
  background_label_->setFrame(r);
  layoutLabelSubviews();
  // Before the first frame, and again after a null one, there is no size: the video view fills the
  // tile, and the divisions below are kept from a zero divisor.
  if (video_size_.width == 0 || video_size_.height == 0) {
    video_view_->setFrame(r);
  } else {
    // Aspect fit, in single precision as the scale utility computes it.
    const float s = std::min(float(r.size.width / video_size_.width), float(r.size.height / video_size_.height));
    // Rounds to whole units: a 640 by 480 video in a 320 by 200 tile gets s = min(0.5, 0.4167), so
    // 266.67 by 200 becomes 267 by 200, centred at x = 160 - 133.5 = 26.5.
    const double w = std::floor(video_size_.width * s + 0.5);
    const double h = std::floor(video_size_.height * s + 0.5);
    video_view_->setFrame(Rect(r.origin.x + r.size.width * 0.5 - w * 0.5, r.origin.y + r.size.height * 0.5 - h * 0.5, w, h));
  }
  layoutHoverButtonSubviews();
}

void QVVideoItemView::layoutLabelSubviews() {
  if (label_super_ == nullptr) return;
  const double W = bounds().size.width;
  label_super_->setFrame(Rect(0, 0, W, kLabelBarHeight));
  const Rect record(W - kRecordWidth - kLabelMargin, 0, kRecordWidth, kLabelBarHeight);
  record_label_->setFrame(record);
  // The meter is measured from the record view's right edge and so lies partly over its place. In
  // a bar 200 wide the record view spans 180 to 196 and the meter 152 to 192, which leaves 4 to
  // 148 for name and role.
  const double meter_x = record.origin.x + record.size.width - kMeterWidth - kLabelMargin;
  wave_label_->setFrame(Rect(meter_x, 0, kMeterWidth, kLabelBarHeight));
  resetVideoLabelFrame(Rect(kLabelMargin, 0, meter_x - kLabelMargin - kLabelMargin, kLabelBarHeight));
}

// The role keeps its full width and the name gives way. With 144 available, a name of 120 and a
// role of 50 leave the name 94, and the role starts at 4 + 94 = 98. A role wider than the area
// leaves the name 0 and runs past the area's end.
void QVVideoItemView::resetVideoLabelFrame(const Rect& a) {
  const double name_w = textWidth(video_label_);
  const double role_w = textWidth(video_role_label_);
  double name_shown = name_w;
  if (name_w + role_w > a.size.width) name_shown = std::max(0.0, a.size.width - role_w);
  video_label_->setFrame(Rect(a.origin.x, a.origin.y, name_shown, a.size.height));
  video_role_label_->setFrame(Rect(a.origin.x + name_shown, a.origin.y, role_w, a.size.height));
}

void QVVideoItemView::layoutHoverButtonSubviews() {
  if (close_video_button_ == nullptr) return;
  const Rect r = bounds();
  const double close_w = buttonWidth(close_video_button_);
  const double full_w = buttonWidth(full_screen_button_);
  const double y = r.origin.y + r.size.height - kButtonHeight - kButtonEdge;
  const Rect close(r.origin.x + r.size.width - close_w - kButtonEdge, y, close_w, kButtonHeight);
  close_video_button_->setFrame(close);
  double full_x;
  // The full screen button takes the close button's place when that one may not show. In a tile
  // 320 wide with both buttons 40 wide, the close button starts at 270 and full screen at 270 - 40
  // - 6 = 224, or at 270 when it stands alone.
  if (canShowCloseVideoButton()) {
    full_x = close.origin.x - full_w - kButtonGap;
  } else {
    close_video_button_->setHidden(true);
    full_x = r.origin.x + r.size.width - full_w - kButtonEdge;
  }
  full_screen_button_->setFrame(Rect(full_x, y, full_w, kButtonHeight));
  // This method only hides buttons; one that may show keeps the hidden state it had.
  if (!canShowFullScreenButton()) full_screen_button_->setHidden(true);
}

void QVVideoItemView::setVideoSize(const Size& size) {
  // The size is passed with every video frame, so an unchanged one returns before the layout.
  if (size.width == video_size_.width && size.height == video_size_.height) return;
  video_size_ = size;
  layoutAllSubviews();
}

// ---- User and video --------------------------------------------------------------------------

namespace {

bool inReachableMeeting() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  return center->myUserID() != 0 && center->isMeetingReach();
}

}  // namespace

void QVVideoItemView::resetUserID(qint64 userID) {
  // Binding the same user again changes nothing, so a repeated call keeps the running picture.
  if (userID == user_id_) return;
  // Works on user_id_, so it must run before the new ID is stored: going from 7 to 9 it ends the
  // display of 7, and from 0 it does nothing.
  undisplayVideo();
  user_id_ = userID;
  // Hidden and emptied so that the previous user's last picture does not show under the new name.
  video_view_->setHidden(true);
  video_view_->cleanPixelBuffer();
  video_view_->cleanFrameBuffer();
  resetWaveValue(0);
  resetVideoLabel();
}

void QVVideoItemView::displayVideo() {
  // Without a user or a reachable meeting the request is dropped, not kept for later, so the
  // caller has to ask again.
  if (user_id_ == 0 || !inReachableMeeting()) return;
  if (QVMeetingManager* manager = QVMeetingCenter::sharedInstance()->broadcastManager()) manager->displayVideo(user_id_);
}

void QVVideoItemView::undisplayVideo() {
  if (user_id_ == 0 || !inReachableMeeting()) return;
  if (QVMeetingManager* manager = QVMeetingCenter::sharedInstance()->broadcastManager()) manager->undisplayVideo(user_id_);
}

// Outside a reachable meeting the meter gets 0, whatever value comes in.
void QVVideoItemView::resetWaveValue(qint64 value) { wave_label_->setWaveValue(inReachableMeeting() ? value : 0); }

void QVVideoItemView::resetVideoLabel(const QVariant&) {
  video_label_->setText(userNameByUserID(user_id_));
  video_role_label_->setText(roleNameByUserID(user_id_));
  // The label widths depend on the texts just set, so name and role have to be placed again.
  layoutLabelSubviews();
}

QString QVVideoItemView::userNameByUserID(qint64 userID) {
  const QVUserSessionPtr session = QVMeetingCenter::sharedInstance()->getUserSessionByID(userID);
  if (!session || !session->userInfo()) return QString("");
  return session->userInfo()->userName.isNull() ? QString("") : session->userInfo()->userName;
}

QString QVVideoItemView::roleNameByUserID(qint64 userID) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const QVUserSessionPtr session = center->getUserSessionByID(userID);
  if (!session) return QString("");
  // A session without user info counts as role 0, so my own tile can still be marked as mine.
  const int64_t role = session->userInfo() ? session->userInfo()->role : 0;
  const bool me = userID == center->myUserID();
  // The first matching bit decides: role 0x3 reads as 主持人, and 0x10 gives (Web) even for my own
  // user.
  if (role & 0x1) return me ? QStringLiteral("(主持人,我)") : QStringLiteral("(主持人)");
  if (role & 0x2) return me ? QStringLiteral("(主讲人,我)") : QStringLiteral("(主讲人)");
  if (role & 0x10) return QStringLiteral("(Web)");
  if (me) return QStringLiteral("(我)");
  return QString("");
}

// Asks for my role, not that of the tile's user: an organizer may close the video of a tile that
// has a user, and a tile without one has nothing to close.
bool QVVideoItemView::canShowCloseVideoButton() const {
  return user_id_ != 0 && QVMeetingCenter::sharedInstance()->isMyUserRoleOrganizer();
}

// ---- Observers -------------------------------------------------------------------------------

void QVVideoItemView::installNotificationCenter() {
  // Each name added here needs an entry in uninstallNotificationCenter, which removes the
  // observers name by name.
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, &QVVideoItemView::receiveChangeUserName, QString::fromLatin1(QVVideoNotif::updateusername_receive));
  for (const char* name : {QVVideoNotif::SetRoleLecturer, QVVideoNotif::CancelRoleLecturer})
    center.addObserver(this, &QVVideoItemView::roomDidChangeLecturer, QString::fromLatin1(name));
  for (const char* name : {QVVideoNotif::SetRoleOrganizer, QVVideoNotif::CancelRoleOrganizer})
    center.addObserver(this, &QVVideoItemView::roomDidChangeOrganizer, QString::fromLatin1(name));
  center.addObserver(this, &QVVideoItemView::meetingViewShowCursorControls, QString::fromLatin1(QVVideoNotif::showCursorControls_));
  center.addObserver(this, &QVVideoItemView::meetingViewHideCursorControls, QString::fromLatin1(QVVideoNotif::hideCursorControls_));
}

void QVVideoItemView::uninstallNotificationCenter() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {QVVideoNotif::updateusername_receive, QVVideoNotif::SetRoleLecturer, QVVideoNotif::CancelRoleLecturer,
                           QVVideoNotif::SetRoleOrganizer, QVVideoNotif::CancelRoleOrganizer,
                           QVVideoNotif::showCursorControls_, QVVideoNotif::hideCursorControls_})
    center.removeObserver(this, QString::fromLatin1(name));
}

void QVVideoItemView::receiveChangeUserName(const platform::Notification& n) {
  // The zero test keeps a tile without a user from matching a notification whose ID reads as 0.
  if (user_id_ != 0 && user_id_ == QVCoreUtility::longlongForString(n.object.toMap().value(QStringLiteral("userID"))))
    resetVideoLabel();
}

void QVVideoItemView::roomDidChangeLecturer(const platform::Notification& n) {
  const QVariantMap object = n.object.toMap();
  refreshForRoleHolders(QVLongLongValue(object.value(QStringLiteral("oldRoleLecturer"))),
                        QVLongLongValue(object.value(QStringLiteral("newRoleLecturer"))));
}

void QVVideoItemView::roomDidChangeOrganizer(const platform::Notification& n) {
  const QVariantMap object = n.object.toMap();
  refreshForRoleHolders(QVLongLongValue(object.value(QStringLiteral("oldRoleOrganizer"))),
                        QVLongLongValue(object.value(QStringLiteral("newRoleOrganizer"))));
}

// Only the tiles of the two holders are touched. The role text comes from the session, not from
// the notification, so the session must already hold the new role when this runs. Equal holders
// only refresh the same label twice.
void QVVideoItemView::refreshForRoleHolders(qint64 oldHolder, qint64 newHolder) {
  if (user_id_ == 0) return;
  if (user_id_ == newHolder) resetVideoLabel();
  if (user_id_ == oldHolder) resetVideoLabel();
}
