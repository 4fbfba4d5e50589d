/*
 * Builds one attendee row and lays it out by hand: type icon, name and role from the left, and the
 * hand-up, camera and microphone or telephone buttons measured from the right edge. initWithFrame
 * starts the building, and a size change in setFrame leads to layoutAllSubviews. That layout reads
 * what the views hold at the moment, namely the label texts and whether the hand-up button or its
 * spinner is hidden, so after a change to either the widths are right only once the layout has run
 * again.
 */
#include "app/attendees/rows/qv_contact_view_cell.h"

#include "app/attendees/rows/remembered_text_widths.h"
#include "app/platform/appkit/progress_indicator.h"
#include "app/util/screen_additions.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/contorl_utility.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/views/state_button.h"

using platform::Color;
using platform::Rect;
using Fixed = QVContactViewCellImages::Fixed;

namespace {

constexpr double kRightMargin = 22;
constexpr double kButtonGap = 18;
constexpr double kLeftMargin = 20;
constexpr double kSpacing = 10;
constexpr double kButtonSize = 26;

// A negative side counts as empty too.
bool isEmpty(const Rect& r) { return r.size.width <= 0 || r.size.height <= 0; }

// Keeps the given size and only places it: a 20-point spinner on a 26-point button at x 252 lands
// at x 255.
Rect centred(const Rect& on, const platform::Size& size) {
  return Rect(on.origin.x + (on.size.width - size.width) / 2, on.origin.y + (on.size.height - size.height) / 2,
              size.width, size.height);
}

// Empty text or a missing font measures as 0 and never reaches the font call.
double textWidth(const QString& text, const QVBaseFontRef& font) {
  return text.isEmpty() || !font ? 0 : NSContorlUtility::sizeForText(text, font->NSFont()).width();
}

// Every row's name and role fonts are the same two system fonts (initWithFrame).
double nameWidth(const QString& text, const QVBaseFontRef& font) {
  // The lookup receives only the text, not the font, so a row given another name font would get
  // widths measured with the first one.
  static RememberedTextWidths widths;
  return widths.width(text, [&](const QString& t) { return textWidth(t, font); });
}

double roleWidth(const QString& text, const QVBaseFontRef& font) {
  // Separate from the name cache because the fonts differ in size: the same text is narrower at 11
  // points than at 12.
  static RememberedTextWidths widths;
  return widths.width(text, [&](const QString& t) { return textWidth(t, font); });
}

}  // namespace

// Ends the subscriptions made in initWithFrame, so that no notification is delivered to a
// destroyed row.
QVContactViewCell::~QVContactViewCell() { uninstallNotification(); }

void QVContactViewCell::initWithFrame(const Rect& frame) {
  QVTableCellView::initWithFrame(frame);
  // The fonts and the separator must exist before installAllSubviews: it hands the fonts to the
  // labels and may run a layout at once, which uses the separator without a null check.
  user_name_font_ = QVBaseFont::systemFontOfSize(12);
  user_role_font_ = QVBaseFont::systemFontOfSize(11);
  installSeparatorLine();
  installAllSubviews();
  // The hover bar (ten views, hidden until a host's pointer enters the row) is made at its first
  // show, not here: each row is made as it first scrolls into view, and the bar was a seventh of
  // that frame's time for a bar most rows never show.
  installNotification();
}

void QVContactViewCell::installSeparatorLine() {
  auto* line = platform::make<QVBaseView>(Rect(0, 0, bounds().size.width, 1), this);
  line->setIsDrawBackground(true);
  line->setBackgroundColor(Color::colorWithDeviceBytes(196, 194, 200));
  // The layout only changes the line's frame, so it stays hidden until something shows it
  // explicitly.
  line->setHidden(true);
  separator_line_ = line;
}

// Returns a button that has no parent yet; the caller has to add it to a view. The tag is stored
// on the button and also picks the tooltip, and an unlisted tag gets none.
QVStateButton* QVContactViewCell::createWithTag(qint64 tag, const QString& normal, const QString& select) {
  auto* button = platform::make<QVStateButton>(Rect(0, 0, kButtonSize, kButtonSize));
  button->setTag(tag);
  button->setIsImageScale(false);
  button->setIsFixImageScaleMax(true);
  button->setImagePosition(1);
  button->setTarget(this);
  // The action is given as text, so the compiler does not check it: renaming the method means
  // changing this string as well.
  button->setAction("cellStateButtonTouchUpInside");
  // A picture alone says little about what a press acts on: the tip names the device.
  switch (tag) {
    case kHandUpTag:
      button->setToolTip(QStringLiteral("举手"));
      break;
    case kCameraTag:
      button->setToolTip(QStringLiteral("视频"));
      break;
    case kMicphoneTag:
      button->setToolTip(QStringLiteral("音频"));
      break;
    case kTelphoneTag:
      button->setToolTip(QStringLiteral("电话"));
      break;
    default:
      break;
  }
  resetButtonIcon(button, normal, select);
  return button;
}

// Replaces the pictures for both the off and the on state and asks for a repaint. A null button is
// ignored, so callers may pass one that has not been made.
void QVContactViewCell::resetButtonIcon(QVBaseButton* button, const QString& normal, const QString& select) {
  if (button == nullptr) return;
  button->setImageNormal(QVContactViewCellImages::cachedImageData(normal, QStringLiteral("png")));
  button->setImageStateOn(QVContactViewCellImages::cachedImageData(select, QStringLiteral("png")));
  button->setNeedsDisplay(true);
}

// Swaps the pictures only; the button's on or off state is left as it was.
void QVContactViewCell::selectWithButton(QVBaseButton* button, const QString& normal, const QString& select) {
  resetButtonIcon(button, normal, select);
}

void QVContactViewCell::enableButton(QVBaseButton* button, bool enabled) {
  if (button != nullptr) button->setIsMouseEnabled(enabled);
}

platform::ProgressIndicator* QVContactViewCell::indicatorView(const Rect& frame) {
  return QVStateButton::spinningIndicator(frame);
}

bool QVContactViewCell::isHighResolution() const { return QVSessivo_Additions::isRetinaDisplay(this); }

QString QVContactViewCell::imageName(Fixed image) const {
  return QVContactViewCellImages::fixedName(image, isHighResolution());
}

// The picture depends on user_id_, so a row that takes another user needs its name looked up
// again.
QString QVContactViewCell::ParticipantsIconSelectMicphone() const {
  return QVContactViewCellImages::selectMicphoneName(user_id_, isHighResolution());
}

QString QVContactViewCell::ParticipantsIconSelectTelphone() const {
  return QVContactViewCellImages::selectTelphoneName(user_id_, isHighResolution());
}

void QVContactViewCell::installAllSubviews() {
  // The name label doubles as the sign that the subviews exist, which makes a second call harmless
  // instead of adding every view twice.
  if (user_name_label_ != nullptr) return;
  const Rect b = bounds();
  // The screen's resolution, asked once for the ten pictures named below (each asking finds the
  // window's screen among all screens).
  const bool high = isHighResolution();
  const auto name = [high](Fixed image) { return QVContactViewCellImages::fixedName(image, high); };
  auto* hover_background = platform::make<QVBaseView>(b, this);
  hover_background->setXRadius(1);
  hover_background->setYRadius(1);
  hover_background->setIsDrawFill(true);
  hover_background->setRectFill(Color::colorWithDeviceBytes(240, 240, 240, 239));
  hover_background->setAlphaValue(0.01);
  hover_background->setHidden(true);  // until the hover bar fades in (showHoverActionView)
  hover_background_view_ = hover_background;
  QVTableCellView::installAllSubviews();  // the blinking frame
  button_supper_view_ = platform::make<platform::View>(b, this);
  label_supper_view_ = platform::make<platform::View>(Rect(0, b.origin.y, 200, b.size.height), this);

  user_name_label_ = platform::make<QVBaseLabel>(Rect(0, 0, 26, 26), label_supper_view_);
  user_name_label_->setFont(user_name_font_);
  user_name_label_->setTextColor(Color::colorWithDeviceBytes(51, 51, 51));
  user_name_label_->setNumberOfLines(1);
  user_name_label_->setTextAlignment(0);
  user_name_label_->setText(QStringLiteral("UserName"));
  user_role_label_ = platform::make<QVBaseLabel>(Rect(26, 0, 26, 26), label_supper_view_);
  user_role_label_->setFont(user_role_font_);
  user_role_label_->setTextColor(Color::colorWithDeviceBytes(102, 102, 102));
  user_role_label_->setNumberOfLines(1);
  user_role_label_->setTextAlignment(0);
  user_role_label_->setText(QStringLiteral("UserRole"));
  // Each pair holds the address of a member and its first picture, so one loop builds both icons.
  // They take no mouse events, and the same picture serves both states.
  for (auto [icon, image] : {std::pair{&user_info_icon_, Fixed::TypeNormalUser}, {&user_type_icon_, Fixed::TypeNormalMac}}) {
    auto* button = platform::make<QVBaseButton>(Rect(0, 0, 26, 26), label_supper_view_);
    button->setImagePosition(1);
    button->setIsImageScale(false);
    button->setIsFixImageScaleMax(true);
    button->setIsMouseEnabled(false);
    resetButtonIcon(button, name(image), name(image));
    *icon = button;
  }

  hand_up_button_ = createWithTag(kHandUpTag, name(Fixed::IconNormalHandup), name(Fixed::IconSelectHandup));
  camera_button_ = createWithTag(kCameraTag, name(Fixed::IconNormalVideo), name(Fixed::IconSelectVideo));
  micphone_button_ = createWithTag(kMicphoneTag, name(Fixed::IconNormalMicphone),
                                   QVContactViewCellImages::selectMicphoneName(user_id_, high));
  telphone_button_ = createWithTag(kTelphoneTag, name(Fixed::IconNormalTelphone),
                                   QVContactViewCellImages::selectTelphoneName(user_id_, high));
  // The microphone button goes onto the row itself while the other three go into
  // button_supper_view_, so hiding that container would not hide the microphone.
  button_supper_view_->addSubview(hand_up_button_);
  button_supper_view_->addSubview(camera_button_);
  addSubview(micphone_button_);
  button_supper_view_->addSubview(telphone_button_);
  hand_up_button_->setHidden(true);
  for (QVStateButton* button : {hand_up_button_, camera_button_, micphone_button_, telphone_button_})
    button->setIsMouseEnabled(true);
  // There are three spinners for four buttons: the telephone button shares the microphone's place
  // and has none of its own.
  for (platform::ProgressIndicator** spinner : {&hand_up_indicator_, &camera_indicator_, &micphone_indicator_}) {
    *spinner = indicatorView(Rect(0, 0, 20, 20));
    button_supper_view_->addSubview(*spinner);
    (*spinner)->setHidden(true);
  }
  // The layout gives up one point of height, so a row of height 1 or less has no room to place
  // anything. Such a row is laid out when setFrame gives it a new size.
  if (b.size.width > 0 && b.size.height > 1) layoutAllSubviews();
}

// The old size is read before the base class replaces it. Subview frames are relative to the row,
// so a move without a resize needs no new layout.
void QVContactViewCell::setFrame(const Rect& frame) {
  const platform::Size old = this->frame().size;
  QVTableCellView::setFrame(frame);
  if (old.width != frame.size.width || old.height != frame.size.height) layoutAllSubviews();
}

void QVContactViewCell::layoutAllSubviews() {
  const Rect b = bounds();
  // setFrame can arrive before the subviews are made; the label check stops the layout from using
  // null pointers.
  if (isEmpty(b) || user_name_label_ == nullptr) return;
  const double W = b.size.width;
  const double h = b.size.height - 1;
  QVTableCellView::layoutAllSubviews();
  if (flashlightView() != nullptr) flashlightView()->setFrame(b);
  hover_background_view_->setFrame(b);
  separator_line_->setFrame(Rect(0, 0, W, 0.7));
  // The container covers the whole row, so the rectangles below fit both its children and the
  // microphone button, which sits directly on the row.
  button_supper_view_->setFrame(b);

  // Places are worked out from the right edge. In a row 300 wide the microphone starts at 300 - 22
  // - 26 = 252, the camera at 252 - 18 - 26 = 208 and the raised hand at 208 - 18 - 26 = 164.
  const Rect mic(W - kRightMargin - kButtonSize, (h - kButtonSize) / 2, kButtonSize, kButtonSize);
  micphone_button_->setFrame(mic);
  // Both buttons occupy one slot; the layout does not choose which of them is visible.
  telphone_button_->setFrame(mic);
  micphone_indicator_->setFrame(centred(mic, micphone_indicator_->frame().size));
  const platform::Size camera_size = camera_button_->frame().size;
  const Rect camera(mic.origin.x - kButtonGap - kButtonSize, (h - camera_size.height) / 2, camera_size.width,
                    camera_size.height);
  camera_button_->setFrame(camera);
  camera_indicator_->setFrame(centred(camera, camera_indicator_->frame().size));
  const platform::Size hand_size = hand_up_button_->frame().size;
  const Rect hand(camera.origin.x - kButtonGap - kButtonSize, (h - hand_size.height) / 2, hand_size.width,
                  hand_size.height);
  hand_up_button_->setFrame(hand);
  hand_up_indicator_->setFrame(centred(hand, hand_up_indicator_->frame().size));
  for (QVStateButton* button : {micphone_button_, telphone_button_, camera_button_, hand_up_button_})
    button->setNeedsDisplay(true);

  // The hand's slot is given to the labels only when both its button and its spinner are hidden.
  // At width 300 the label area is then 208 - 10 = 198 wide, otherwise 164 - 10 = 154.
  const bool hand_slot_empty = hand_up_button_->isHidden() && hand_up_indicator_->isHidden();
  const double label_width = (hand_slot_empty ? camera.origin.x : hand.origin.x) - kSpacing;
  label_supper_view_->setFrame(Rect(label_supper_view_->frame().origin.x, label_supper_view_->frame().origin.y,
                                    label_width, h));
  for (QVBaseButton* icon : {user_info_icon_, user_type_icon_}) {
    const platform::Size size = icon->frame().size;
    icon->setFrame(Rect(kLeftMargin, (h - size.height) / 2, size.width, size.height));
  }
  // Both icons were given the same place, so the info icon is hidden again on every layout to
  // leave the type icon alone there.
  user_info_icon_->setHidden(true);

  // With an icon 26 wide the name starts at 20 + 26 + 10 = 56.
  const double x0 = user_type_icon_->frame().origin.x + user_type_icon_->frame().size.width + kSpacing;
  const double full_name_width = nameWidth(user_name_label_->text(), user_name_font_) + kSpacing;
  double name_width = full_name_width;
  const double role_width = roleWidth(user_role_label_->text(), user_role_font_) + kSpacing;
  double role_x = x0 + name_width;
  // When both texts do not fit, the name gives way and the role moves to the right end. In an area
  // 198 wide, a name of 100 and a role of 40 need 56 + 110 + 50 = 216, so the role starts at 198 -
  // 50 = 148 and the name keeps 148 - 56 - 10 = 82.
  if (x0 + name_width + role_width > label_width) {
    // A role text wider than the whole area keeps its start at the name's and is cut itself.
    role_x = std::max(x0, label_width - role_width);
    name_width = std::max(0.0, role_x - x0 - kSpacing);
  }
  user_name_label_->setFrame(Rect(x0, 0, name_width, h));
  // A name cut to fit the row is shown whole when the pointer rests on it.
  user_name_label_->setToolTip(name_width < full_name_width ? user_name_label_->text() : QString());
  // The width is limited to what is left of the area, so an overlong role is cut before it reaches
  // the buttons.
  user_role_label_->setFrame(Rect(role_x, 0, std::min(role_width, std::max(0.0, label_width - role_x)), h));
  layoutHoverActionSubviews();
}

// The row paints no background of its own. Its subviews are not marked from here: in this view
// system a transparent child marked during its parent's paint repaints the parent again.
void QVContactViewCell::drawRect(const Rect& dirty) { QVTableCellView::drawRect(dirty); }

// Marks the icons and buttons for repainting but not the labels or spinners. Null checks allow a
// call before the views are made.
void QVContactViewCell::displayAllSubviews() {
  for (platform::View* view : std::initializer_list<platform::View*>{
           user_info_icon_, user_type_icon_, hand_up_button_, camera_button_, micphone_button_, telphone_button_})
    if (view != nullptr) view->setNeedsDisplay(true);
  // The hover buttons are included only while the bar is running.
  if (!is_hover_supper_running_) return;
  for (platform::View* view : std::initializer_list<platform::View*>{
           hover_camera_button_, hover_micphone_button_, hover_telphone_button_, hover_more_info_button_})
    if (view != nullptr) view->setNeedsDisplay(true);
}
