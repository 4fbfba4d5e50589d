/*
 * Dresses a base text field as a search box and keeps its clear button in step with the text.
 * Pressing the button empties the field through setText, and _textDidChange derives the button's
 * visibility from the current string. The editing hooks combine the base class with the shared
 * delegate in two ways: a delegate's answer to a "should" question replaces the base's, while a
 * "did" notice goes to the base first and then to the delegate.
 */
#include "app/viewkit/controls/search_field.h"

#include <algorithm>

#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/resources/contorl_utility.h"

using platform::Rect;

namespace {

QVImageDataRef picture(const QString& name) {
  const platform::ImageRef image = NSContorlUtility::imageWithName(name, QStringLiteral("png"));
  // A missing picture yields a null reference, which the callers pass on to the button unchecked.
  if (!image) return nullptr;
  return QVImageData::imageDataWithImage(image, name.contains(QStringLiteral("@2x")));
}

}  // namespace

QVSearchField::~QVSearchField() { text_delegate_.reset(); }

void QVSearchField::initWithFrame(const Rect& frame) {
  QVBaseTextField::initWithFrame(frame);
  text_delegate_.reset();
  setCanSetFirstResponder(false);
  configSearchFieldStyle(frame);
  // Runs setFrame a second time now that the cell exists, because the first frame may have skipped
  // the radii.
  setFrame(this->frame());  // the radii of the first size
}

void QVSearchField::configSearchFieldStyle(const Rect&) {
  setBordered(false);
  setIsDrawFill(true);
  setDrawFocusRingMask(true);
  setCanSetFirstResponder(false);
  setRectStroke(Color::colorWithCalibratedWhite(0.444, 1.0));
  setIsDrawStroke(true);
  setBezeled(false);
  setBezelStyle(1);
  setEditable(true);
  setSelectable(true);
  setTextColor(Color::colorWithDeviceRed(0.2, 0.2, 0.2, 1.0));
  setTextAlignment(0);
  setText(QStringLiteral(""));
  setFont(QVBaseFont::systemFontOfSize(12));

  auto* left = platform::make<platform::View>(Rect(0, 0, 26, 16));
  auto* right = platform::make<platform::View>(Rect(0, 0, 26, 16));
  // The 12-point button is centred in the 16-point container, at y = (16 - 12) / 2 = 2. The clear
  // button, at 14 points, sits at y 1.
  auto* search = platform::make<QVBaseButton>(Rect(10, (16 - 12) / 2.0, 12, 12), left);
  search->setInsetImageX(2);
  search->setInsetImageY(2);
  search->setIsImageScale(true);
  search_button_ = search;
  search->setImageNormal(picture(QStringLiteral("Participants-icon-search-ex@2x")));
  auto* cancel = platform::make<QVBaseButton>(Rect(0, (16 - 14) / 2.0, 14, 14), right);
  cancel->setIsImageScale(true);
  cancel_button_ = cancel;
  setLeftView(left);
  setRightView(right);
  cancel->setHidden(true);
  const QVImageDataRef normal = picture(QStringLiteral("Participants-icon-搜索框-叉子-正常@2x"));
  cancel->setImageNormal(normal);
  cancel->setImageDisable(normal);
  cancel->setImageEnter(picture(QStringLiteral("Participants-icon-搜索框-叉子-滑动@2x")));
  cancel->setImagePress(picture(QStringLiteral("Participants-icon-搜索框-叉子-点击@2x")));
  cancel->setTarget(this);
  // The action is given by name, so this string and the Q_INVOKABLE method must be renamed
  // together.
  cancel->setAction("cancelButtonDidPress");
}

void QVSearchField::setFrame(const Rect& frame) {
  // A 200 × 24 field gets a radius of 12, which turns both ends into half circles.
  const double r = std::min(frame.size.width, frame.size.height) / 2;
  if (cell() != nullptr) {  // the platform's initialiser sets the first frame before the cell exists
    setXRadius(r);
    setYRadius(r);
  }
  QVBaseTextField::setFrame(frame);
}

void QVSearchField::mouseDown(const platform::Event* e) {
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QString::fromLatin1(kQVSearchFieldDidMouseDownNotification), QVariant::fromValue<QObject*>(this));
  QVBaseTextField::mouseDown(e);
}

void QVSearchField::cancelButtonDidPress(QObject*) { setText(QStringLiteral("")); }

void QVSearchField::_textDidChange() {
  QVBaseTextField::_textDidChange();
  QVBaseButton* cancel = cancel_button_.data();
  // The button is null until configSearchFieldStyle has made it, and again once it has been
  // destroyed.
  if (cancel == nullptr) return;
  if (stringValue().isEmpty()) {
    cancel->setHidden(true);
  } else if (cancel->isHidden()) {
    cancel->setHidden(false);
  }
}

bool QVSearchField::textShouldBeginEditing(platform::FieldEditor* editor) {
  if (text_delegate_) {
    // An empty optional means the delegate has no opinion and the base decides. Any real answer,
    // true or false, returns at once and the base method is not run.
    if (const std::optional<bool> answer = text_delegate_->controlTextShouldBeginEditing(this, editor)) return *answer;
  }
  return QVBaseTextField::textShouldBeginEditing(editor);
}

bool QVSearchField::textShouldEndEditing(platform::FieldEditor* editor) {
  if (text_delegate_) {
    if (const std::optional<bool> answer = text_delegate_->controlTextShouldEndEditing(this, editor)) return *answer;
  }
  return QVBaseTextField::textShouldEndEditing(editor);
}

void QVSearchField::textDidBeginEditing(const platform::Notification& n) {
  QVBaseTextField::textDidBeginEditing(n);
  if (text_delegate_) text_delegate_->controlTextDidBeginEditing(n);
}

void QVSearchField::textDidEndEditing(const platform::Notification& n) {
  QVBaseTextField::textDidEndEditing(n);
  if (text_delegate_) text_delegate_->controlTextDidEndEditing(n);
}

void QVSearchField::textDidChange(const platform::Notification& n) {
  QVBaseTextField::textDidChange(n);
  if (text_delegate_) text_delegate_->controlTextDidChange(n);
}
