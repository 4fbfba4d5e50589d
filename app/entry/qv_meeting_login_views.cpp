/*
 * Builds and lays out the login window's content, and keeps what is typed into the form within its
 * limits. The outer view derives one scale from its size and passes it to the form; fixed row
 * heights and scaled margins together give each frame, with y growing upwards. Building happens
 * once, guarded by isInit(), and has to come before layout, which returns early while the subviews
 * are missing. The form reads the stored name and password while building and attaches itself as
 * the fields' delegate afterwards. From then on edits pass through textFieldDidChange, and Return
 * reaches the login button from a field or from the form itself.
 */
#include "app/entry/qv_meeting_login_views.h"

#include <QtGui/QFontMetricsF>

#include <algorithm>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/platform/services/credential_store.h"
#include "app/phonenumbers/qv_call_number_utility.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/image_source.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/views/image_color_transform.h"

using platform::Color;
using platform::Rect;

namespace {

// Takes one 0–255 level for all three channels, so grey(153) is 0.6 in each, fully opaque.
Color grey(int v) { return Color::colorWithDeviceRed(v / 255.0, v / 255.0, v / 255.0, 1.0); }

// UTF-8 bytes in a plain char array, so it has to be decoded with QString::fromUtf8 before use as
// a picture name.
constexpr char kSettingImage[] = "login-icon-信息-大图";

// Cell 0 of a bundle picture as a retina image, not cut; else the application's named image.
QVImageDataRef bundlePicture(const QString& name) {
  if (QVImageSourceRef source = QVImageSource::sourceWithPathType(QString(), name, QStringLiteral("png"), 0.0, true)) {
    // A source that opens but yields no picture data falls through to the named image as well, so
    // nullptr comes back only when both lookups fail.
    if (QVImageDataRef data = source->imageDataWithIndex(0); data && data->imageData) return data;
  }
  if (platform::ImageRef named = platform::Image::imageNamed(name)) {
    return QVImageData::imageDataWithImage(named, true);
  }
  return nullptr;
}

// Returns a view even without a picture. The layout code can then set its frame with no null
// check, and a missing resource shows as an empty area.
platform::ImageView* imageView(const Rect& frame, const QVImageDataRef& picture, unsigned scaling) {
  auto* view = platform::make<QVImageView>(frame);
  view->setImageScaling(scaling);
  if (picture) view->setImage(picture->imageData);
  return view;
}

// The label starts with an empty frame, so the caller has to place it before it can be seen.
QVBaseLabel* lineLabel(const QString& text, const Color& colour, qint64 alignment) {
  auto* label = platform::make<QVBaseLabel>(Rect());
  label->setNumberOfLines(1);
  label->setTextAlignment(alignment);
  label->setTextColor(colour);
  label->setFont(QVBaseFont::systemFontOfSize(13));
  label->setText(text);
  return label;
}

bool isReturnKey(const platform::Event* e) { return e != nullptr && (e->keyCode == 36 || e->keyCode == 76); }

// The field (or its editor) holds the window's focus.
bool holdsFocus(platform::Window* w, QVBaseTextField* field) {
  if (w == nullptr || field == nullptr) return false;
  platform::Responder* first = w->firstResponder();
  // While a field is being edited, its editor can be the first responder in place of the field, so
  // both are compared.
  return first == static_cast<platform::Responder*>(field) ||
         (field->currentEditor() != nullptr && first == static_cast<platform::Responder*>(field->currentEditor()));
}

}  // namespace

// ---- QVMeetingLoginView ---------------------------------------------------------------------------

QVMeetingLoginView::~QVMeetingLoginView() {
  // The delegates point back to this object and the fields can outlive this destructor body,
  // because subviews are torn down later by the base class. Clearing them stops a late field event
  // from calling into a half-destroyed form. A field that is already gone reads as null and is
  // skipped.
  for (QVBaseTextField* field : {user_name_.data(), user_password_.data()}) {
    if (field == nullptr) continue;
    field->setCallDelegate(nullptr);
    field->setEventDelegate(nullptr);
  }
}

void QVMeetingLoginView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  setWantsLayer(true);
  // Has to run before the loop below, which uses both fields without a null check. It also means
  // that the stored name and password are filled in before this form listens for changes.
  installAllSubviews();
  for (QVBaseTextField* field : {user_name_.data(), user_password_.data()}) {
    field->setCallDelegate(this);
    field->setEventDelegate(this);
  }
  // Tab order is name, password, login button. The rejoin button is not part of this chain.
  user_name_->setNextKeyView(user_password_);
  user_password_->setNextKeyView(login_button_);
}

double QVMeetingLoginView::fieldWidth() const { return std::min(bounds().size.width, 360 * size_scale_); }

QVBaseTextField* QVMeetingLoginView::makeField(const Rect& frame, const QString& placeholder, double spacerHeight) {
  auto* field = platform::make<QVBaseTextField>(frame);
  // A radius of half the height gives fully rounded ends: 14 for a 28-point row.
  field->setXRadius(frame.size.height / 2);
  field->setYRadius(frame.size.height / 2);
  field->setBordered(false);
  field->setBezeled(false);
  field->setIsDrawFill(true);
  field->setRectFill(Color::whiteColor());
  field->setIsDrawStroke(true);
  field->setRectStrokeWidth(1);
  field->setRectStroke(grey(153));
  field->setFocusRingColor(Color::colorWithDeviceRed(55 / 255.0, 95 / 255.0, 180 / 255.0, 159 / 255.0));
  field->setEditable(true);
  field->setSelectable(true);
  field->setTextColor(grey(102));
  field->setTextAlignment(2);
  field->setFont(QVBaseFont::systemFontOfSize(13));
  field->setText(QString());
  field->setPlaceholder(placeholder);
  // Blank 8-point views at both ends keep the text away from the rounded edges.
  field->setLeftView(platform::make<QVView>(Rect(0, 0, 8, spacerHeight)));
  field->setRightView(platform::make<QVView>(Rect(0, 0, 8, spacerHeight)));
  // Refuses first responder when asked; a click still lets the user type (the platform field
  // edits on a click without taking the focus step).
  field->setCanSetFirstResponder(false);
  return field;
}

void QVMeetingLoginView::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  // On the first build size_scale_ is still 0, so fw is 0 and the rows have no width yet. The
  // owner's setSizeScale call right after creation gives them their real frames.
  const double w = bounds().size.width, h = bounds().size.height, fw = fieldWidth();
  const double x = (w - fw) / 2;

  QVBaseTextField* name = makeField(Rect(x, h - 48, fw, 28), QStringLiteral("参会姓名"), 1);
  const QString stored_name = platform::UserDefaults::standardUserDefaults().stringForKey(kLoginUserNameDefault);
  // Tests for null and not for empty: a name stored as an empty string still counts as stored.
  if (!stored_name.isNull()) name->setText(stored_name);
  addSubview(name);
  user_name_ = name;

  QVBaseTextField* password = makeField(Rect(x, h - 96, fw, 28), QStringLiteral("参会密码"), 8);
  password->setSecure(true);
  if (const std::optional<QString> stored = platform::CredentialStore::shared().secret(kLoginPasswordSecret)) {
    password->setText(*stored);
  }
  addSubview(password);
  user_password_ = password;

  MyStateButton* login = MyCommonView::defualtButtonWithRect(Rect(x, h - 144, fw, 28), QStringLiteral("快速入会"));
  login->setIsDrawStepSpace(false);
  login->setFont(platform::Font::systemFontOfSize(14));
  login->setFontColor(grey(238));
  login->setRectFill(Color::colorWithDeviceBytes(16, 95, 172));
  login->setRectStroke(Color::colorWithDeviceBytes(16, 95, 172));
  login->setOverFill(Color::colorWithDeviceBytes(3, 100, 189));
  login->setOverStroke(Color::colorWithDeviceBytes(3, 100, 189));
  // Target and action are placeholders that the owner replaces. The action is given by name, so
  // renaming the method means changing this string too.
  login->setTarget(this);
  login->setAction("loginButtonDidPressed");
  addSubview(login);
  login_button_ = login;

  // The second way in, quieter than the first: an outline in the form's light grey.
  MyStateButton* rejoin = MyCommonView::defualtButtonWithRect(Rect(x, h - 190, fw, 28), QStringLiteral("重新入会"));
  rejoin->setIsDrawStepSpace(false);
  rejoin->setFont(platform::Font::systemFontOfSize(14));
  rejoin->setFontColor(grey(238));
  rejoin->setOverColor(grey(255));
  rejoin->setRectFill(Color::colorWithDeviceRed(1, 1, 1, 0));
  rejoin->setRectStroke(grey(238));
  rejoin->setOverFill(Color::colorWithDeviceRed(1, 1, 1, 0.12));
  rejoin->setOverStroke(grey(255));
  // No target or action is set for this button here; the owner has to supply them before showing
  // it.
  rejoin->setHidden(true);
  addSubview(rejoin);
  rejoin_button_ = rejoin;
}

void QVMeetingLoginView::layoutAllSubviews() {
  QVView::layoutAllSubviews();
  // The four controls are created together, so a missing name field stands for a form that is not
  // built yet. Layout can be asked for that early.
  if (user_name_.isNull()) return;
  const double w = bounds().size.width, h = bounds().size.height, fw = fieldWidth();
  const double x = (w - fw) / 2;
  user_name_->setFrame(Rect(x, h - 48, fw, 28));
  user_password_->setFrame(Rect(x, h - 96, fw, 28));
  // Two points taller than when built, with the same top edge: h - 146 + 30 and h - 144 + 28 both
  // give h - 116.
  login_button_->setFrame(Rect(x, h - 146, fw, 30));
  rejoin_button_->setFrame(Rect(x, h - 190, fw, 30));
}

void QVMeetingLoginView::setSizeScale(double s) {
  // Stored before the layout call because fieldWidth() reads it there.
  size_scale_ = s;
  layoutAllSubviews();
}

void QVMeetingLoginView::loginButtonDidPressed(const QVariant&) {}

void QVMeetingLoginView::keyDown(const platform::Event* e) {
  QVView::keyDown(e);
  // Covers Return while the form itself has the focus, for instance after a click beside the
  // fields. Return inside a field arrives through textFieldKeyUp.
  if (isReturnKey(e)) triggerButton(login_button_);
}

void QVMeetingLoginView::focusFirstField() {
  if (user_name_.isNull() || user_password_.isNull() || isHidden()) return;
  // A field still being edited keeps its text and caret; it takes the keyboard back, which the
  // window system gave elsewhere while another window was in front.
  for (QVBaseTextField* editing : {user_name_.data(), user_password_.data()}) {
    if (editing->currentEditor() != nullptr) {
      // With this focus reason a Qt line edit does not select its whole text, as it would for Tab,
      // so the next key does not replace what was typed.
      editing->currentEditor()->lineEdit()->setFocus(Qt::ActiveWindowFocusReason);
      return;
    }
  }
  // A name that is already present sends the user to the password field, even when that one is
  // filled too.
  QVBaseTextField* field = user_name_->text().isEmpty() ? user_name_.data() : user_password_.data();
  field->mouseDown(nullptr);
}

// A click on the form outside its controls ends editing. The form then becomes first responder, so
// a following Return reaches keyDown.
void QVMeetingLoginView::mouseDown(const platform::Event* e) {
  QVView::mouseDown(e);
  platform::Window* w = window();
  for (QVBaseTextField* field : {user_name_.data(), user_password_.data()}) {
    if (holdsFocus(w, field)) {
      field->endTextEditing(true);
      // An editor that is still there after the request to end editing is dropped, so that the
      // focus can move to the form. The window is known to exist here, since holdsFocus returns
      // false without one.
      if (field->currentEditor() != nullptr) field->abortEditing();
      w->makeFirstResponder(this);
    }
  }
}

std::optional<bool> QVMeetingLoginView::textFieldKeyUp(QVBaseTextField*, const platform::Event* e) {
  if (!isReturnKey(e)) return true;
  // Goes through the button and not straight to loginButtonDidPressed, so the action installed by
  // the owner is the one that runs.
  if (login_button_) login_button_->performClick(nullptr);
  return false;
}

bool QVMeetingLoginView::textFieldDidChange(QVBaseTextField* field) {
  if (field == nullptr) return true;
  const QString text = field->text();
  if (field == user_name_.data()) {
    // The warning appears only when something was cut. A name of exactly 30 units passes
    // untouched.
    if (text.size() > kMaxNameLength) {
      field->setText(text.left(kMaxNameLength));
      QVCallNumberUtility::showDismissWarningView(QString::fromUtf8(kNameCutMessage), this);
    }
  } else if (field == user_password_.data()) {
    // Filters first and cuts second, so separators in a pasted password do not use up the 15
    // places: "12-34" becomes "1234".
    const QString digits = getStringIsNumber(text).left(kMaxPasswordDigits);
    // Written back only when different. Should setText report a change of its own, the second pass
    // finds equal text and stops.
    if (digits != text) field->setText(digits);
  }
  return true;
}

QString QVMeetingLoginView::getStringIsNumber(const QString& text) {
  QString digits;
  for (QChar c : text) {
    // Compares with the ASCII range because QChar::isDigit would also accept digits of other
    // scripts, such as full-width ones.
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
  }
  return digits;
}

// Reads both stores afresh, so values saved since the form was built appear. A value that is not
// stored leaves its field as it is and does not clear it.
void QVMeetingLoginView::resetToCachedUserLoginInfo(const QVariant&) {
  const QString name = platform::UserDefaults::standardUserDefaults().stringForKey(kLoginUserNameDefault);
  if (!name.isNull() && user_name_) user_name_->setText(name);
  const std::optional<QString> password = platform::CredentialStore::shared().secret(kLoginPasswordSecret);
  if (password && user_password_) user_password_->setText(*password);
}

// ---- QVMeetingLoginBaseView -----------------------------------------------------------------------

QString QVMeetingLoginBaseView::copyrightText() {
  return QStringLiteral("Copyright © 2026 Peltrix. All rights reserved.");
}

double QVMeetingLoginBaseView::scaleForSize(const platform::Size& size) {
  // At 1440 x 900 the width gives 1 and the height (900 - 260) / 470 = 1.36, so s is 1. At 720 x
  // 400 they give 0.5 and 0.298, so the height decides. A height under 260 would turn s negative;
  // it is held at 0.
  return std::max(0.0, std::min(size.width / kDesignWidth, (size.height - kFixedHeight) / kScaledHeight));
}

void QVMeetingLoginBaseView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  // Has to be set before the build, because the frames there are computed from it.
  size_scale_ = scaleForSize(bounds().size);
  setWantsLayer(true);
  installAllSubviews();
  joining_view_->setHidden(true);
}

double QVMeetingLoginBaseView::certificationWidth() const {
  // Measures at the label's point size, 13. The text's two leading spaces count towards the width.
  const QFontMetricsF metrics(platform::Font::systemFontOfSize(13).qfont());
  return metrics.horizontalAdvance(certificationText());
}

QVImageDataRef QVMeetingLoginBaseView::logoViewImage() const { return bundlePicture(QStringLiteral("Meeting-login-logo@2x")); }
QVImageDataRef QVMeetingLoginBaseView::groupViewImage() const { return bundlePicture(QStringLiteral("Meeting-login-Group@2x")); }
QVImageDataRef QVMeetingLoginBaseView::backgroundViewImage() const {
  return bundlePicture(QStringLiteral("Meeting-login-background@2x"));
}

void QVMeetingLoginBaseView::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  // Subviews added later lie above earlier ones, so the background has to come first and the
  // joining pane last.
  const double w = bounds().size.width, h = bounds().size.height, s = size_scale_;
  const double tw = certificationWidth();

  // The background fills the whole content at every window shape and scale: a proportional fit
  // of a picture of another shape left bands of the window's black above and below it.
  background_view_ = imageView(bounds(), backgroundViewImage(), platform::kImageScaleAxesIndependently);
  addSubview(background_view_);
  // The logo's top edge lies 280·s below the view's top. At 1440 x 900, where s is 1, it spans y
  // 480 to 620.
  logo_view_ = imageView(Rect((w - 512 * s) / 2, h - 140 * s - 280 * s, 512 * s, 140 * s), logoViewImage(),
                         platform::kImageScaleProportionallyUpOrDown);
  addSubview(logo_view_);

  copyright_label_ = lineLabel(copyrightText(), grey(238), 2);
  copyright_label_->setFrame(Rect(0, 50 * s, w, 32));
  addSubview(copyright_label_);
  group_label_ = lineLabel(certificationText(), grey(254), 1);
  // Icon and text are centred as one block of 16 + tw. The icon's frame starts at the same x and
  // covers the first 16 points.
  group_label_->setFrame(Rect((w - (16 + tw)) / 2, 50 * s + 32, 16 + tw, 32));
  addSubview(group_label_);
  group_view_ = imageView(Rect((w - (16 + tw)) / 2, 50 * s + 32, 16, 32), groupViewImage(),
                          platform::kImageScaleProportionallyDown);
  addSubview(group_view_);

  // The button's right and top edges stay 80·s from the view's edges. Layout later makes it 32
  // points instead of 24 with those two edges unchanged.
  QVStateButton* setting = MyCommonView::imageButtonWithRect(Rect(w - 24 - 80 * s, h - 24 - 80 * s, 24, 24), QString());
  setting->setIsImageScale(true);
  setting->setToolTip(QStringLiteral("选项"));
  // The hover and pressed pictures are made from the normal one, so a single resource serves three
  // states. Without it the button still exists and works, with no picture.
  if (QVImageDataRef normal = bundlePicture(QString::fromUtf8(kSettingImage))) {
    setting->setImageNormal(normal);
    setting->setImageEnter(QVImageData::imageDataWithImage(
        MyImageColorTransform::transformBitsWithImage(normal->imageData, 0xFFEFEFEF), true));
    setting->setImagePress(QVImageData::imageDataWithImage(
        MyImageColorTransform::transformBitsWithImage(normal->imageData, 0xFFD8D8D8), true));
  }
  setting->setTarget(this);
  setting->setAction("settingButtonDidPressed");
  addSubview(setting);
  setting_button_ = setting;

  installLoginSubviews();
  cause_label_ = lineLabel(QString(), grey(254), 2);
  cause_label_->setFont(QVBaseFont::systemFontOfSize(14));
  cause_label_->setFrame(causeFrame());
  cause_label_->setHidden(true);
  addSubview(cause_label_);

  joining_view_ = platform::make<QVMeetingJoiningView>(bounds());
  addSubview(joining_view_);
}

// The form keeps a fixed height of 200 and starts 40 points under the logo; only its width and the
// space above it scale. At 1440 x 900 its y is 900 - 420 - 240 = 240.
Rect QVMeetingLoginBaseView::loginFormFrame() const {
  const double w = bounds().size.width, h = bounds().size.height, s = size_scale_;
  return Rect((w - 512 * s) / 2, h - 280 * s - 140 * s - 200 - 40, 512 * s, 200);
}

Rect QVMeetingLoginBaseView::causeFrame() const {
  // Below the form, clear of an alert over the window's middle; in the gap under the logo where
  // a window made small leaves no room above the footer.
  const Rect form = loginFormFrame();
  // The 30 points are the line's own 22 plus a gap of 8; footer is the top edge of the two footer
  // lines.
  const double below = form.origin.y - 30, footer = 50 * size_scale_ + 64;
  // At 1440 x 900, below is 210 and the footer ends at 114, so the line goes under the form. At
  // 720 x 400, below is about 5 against a footer top of 79, so it moves to y 244, inside the
  // 40-point gap under the logo.
  const double y = below >= footer + 4 ? below : form.origin.y + form.size.height + 9;
  return Rect(0, y, bounds().size.width, 22);
}

void QVMeetingLoginBaseView::setCause(const QString& cause) {
  // Before the build there is no label, and the text is dropped, not kept for later.
  if (cause_label_.isNull()) return;
  cause_label_->setText(cause);
  cause_label_->setHidden(cause.isEmpty());
}

void QVMeetingLoginBaseView::installLoginSubviews() {
  auto* form = platform::make<QVMeetingLoginView>(loginFormFrame());
  // Needed even though the form has just been created: its own scale starts at 0, which leaves its
  // rows without width.
  form->setSizeScale(size_scale_);
  addSubview(form);
  login_view_ = form;
}

void QVMeetingLoginBaseView::layoutLoginSubviews() {
  if (login_view_.isNull()) return;
  login_view_->setSizeScale(size_scale_);
  login_view_->setFrame(loginFormFrame());
}

void QVMeetingLoginBaseView::layoutAllSubviews() {
  QVView::layoutAllSubviews();
  // The joining pane is created last, so its presence means that every view used below exists.
  if (joining_view_.isNull()) return;  // before the build
  const double w = bounds().size.width, h = bounds().size.height;
  // Recomputed on each layout, which replaces any value given through setSizeScale. It has to
  // precede the frames and layoutLoginSubviews.
  size_scale_ = scaleForSize(bounds().size);
  const double s = size_scale_, tw = certificationWidth();
  background_view_->setFrame(bounds());
  logo_view_->setFrame(Rect((w - 512 * s) / 2, h - 140 * s - 280 * s, 512 * s, 140 * s));
  copyright_label_->setFrame(Rect(0, 50 * s, w, 32));
  group_label_->setFrame(Rect((w - (16 + tw)) / 2, 50 * s + 32, 16 + tw, 32));
  group_view_->setFrame(Rect((w - (16 + tw)) / 2, 50 * s + 32, 16, 32));
  setting_button_->setFrame(Rect(w - 32 - 80 * s, h - 32 - 80 * s, 32, 32));
  joining_view_->setFrame(bounds());
  layoutLoginSubviews();
  cause_label_->setFrame(causeFrame());
}

void QVMeetingLoginBaseView::settingButtonDidPressed(const QVariant&) {
  // The lambda captures nothing, so it does not depend on this view still being alive when it
  // runs.
  QVDispatchThreadHelp::callInMainThread(
      [] { QVMeetingDelegate::sharedInstance()->showAddressWindowViewController(false); }, true);
}
