/*
 * Draws one tile of the window chooser and keeps two class-wide references, to the tile last
 * selected and the tile last entered, so that a change on one tile can reset the other. State and
 * mouse calls go to QVStateButton first and then to followLook, which picks the title colour for
 * the fill now in force. The button is its own target: its action runs
 * sharedApplicationItemSelected, and a chooser reads the outcome through
 * getSelectShareAppButtonItem.
 */
#include "app/sharing/qv_share_app_button.h"

#include <algorithm>
#include <cmath>

#include "app/viewkit/resources/base_font.h"

using platform::Color;
using platform::Rect;

namespace {

QPointer<QVShareAppButton>& lastSelected() {
  // Weak, so a deleted tile reads as no selection rather than leaving a dangling pointer.
  static QPointer<QVShareAppButton> button;
  return button;
}
QPointer<QVShareAppButton>& lastEntered() {
  static QPointer<QVShareAppButton> button;
  return button;
}
// Colour components run from 0 to 255 but alpha from 0 to 1, hence the callers' 239 / 255.0.
Color rgbColor(int r, int g, int b, double a = 1) { return Color::colorWithDeviceRed(r / 255.0, g / 255.0, b / 255.0, a); }

// The relative luminance of an sRGB colour's components (0 to 1).
double luminance(double r, double g, double b) {
  // Undoes the sRGB curve, a straight line near black and a power above it: 0.5 becomes about
  // 0.214.
  const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

}  // namespace

void QVShareAppButton::initWithFrame(const Rect& frame) {
  QVStateButton::initWithFrame(frame);
  setXRadius(16);
  setYRadius(16);
  setImagePosition(5);
  setTextFont(platform::Font::systemFontOfSize(15));
  setFontColor(rgbColor(51, 51, 51));
  const Color light = rgbColor(238, 238, 238);
  setOverColor(light);
  setDownColor(light);
  setCheckColor(light);
  setDisableColor(Color::disabledControlTextColor());
  setIsDrawFill(true);
  setRectFill(rgbColor(222, 222, 222, 239 / 255.0));
  setOverFill(rgbColor(3, 100, 189, 175 / 255.0));
  setDownFill(rgbColor(17, 87, 152, 175 / 255.0));
  setCheckFill(rgbColor(3, 100, 189, 239 / 255.0));
  setDisableFill(rgbColor(189, 189, 189));
  setIsDrawStroke(true);
  setRectStroke(rgbColor(153, 153, 153));
  setOverStroke(rgbColor(3, 100, 189));
  setDownStroke(rgbColor(17, 87, 152));
  setCheckStroke(rgbColor(3, 100, 189));
  setDisableStroke(rgbColor(189, 189, 189));
  // Comes last because it ends in followLook, which reads the colours and fills set above.
  installAllWorksSubviews();
}

double QVShareAppButton::contrastOn(const Color& text, const Color& fill) {
  const double a = fill.alphaComponent();
  // A translucent fill lets the white through: a component of 0 at alpha 0.5 counts as 0.5.
  const auto over_white = [a](double c) { return a * c + (1 - a); };
  const double back = luminance(over_white(fill.redComponent()), over_white(fill.greenComponent()),
                                over_white(fill.blueComponent()));
  const double front = luminance(text.redComponent(), text.greenComponent(), text.blueComponent());
  // The lighter goes over the darker, whichever is the text. Black on white gives 1.05 / 0.05 =
  // 21, equal colours give 1.
  return (std::max(back, front) + 0.05) / (std::min(back, front) + 0.05);
}

void QVShareAppButton::followLook() {
  // A state change before the label exists has nothing to colour; installAllWorksSubviews calls
  // again once it does.
  if (imageLabel_.isNull()) return;
  const Color fill = currentFillColor();
  const Color dark = fontColor(), light = checkColor();
  // On a tie the dark colour wins. On the resting grey of 222 the dark title scores about 9.6 and
  // the light one about 1.1.
  const Color text = contrastOn(light, fill) > contrastOn(dark, fill) ? light : dark;
  if (imageLabel_->textColor() == text) return;
  imageLabel_->setTextColor(text);
}

void QVShareAppButton::setState(qint64 state) {
  // The base goes first here and in the mouse methods, since followLook reads the fill that
  // results from the change.
  QVStateButton::setState(state);
  followLook();
}

void QVShareAppButton::mouseExited(const platform::Event* e) {
  QVStateButton::mouseExited(e);
  followLook();
}

void QVShareAppButton::mouseDown(const platform::Event* e) {
  QVStateButton::mouseDown(e);
  followLook();
}

void QVShareAppButton::mouseUp(const platform::Event* e) {
  QVStateButton::mouseUp(e);
  followLook();
}

void QVShareAppButton::installAllWorksSubviews() {
  const Rect b = bounds();
  imageLabel_ = platform::make<QVBaseLabel>(Rect(b.origin.x + 4, b.origin.y + 8, b.size.width - 8, 24), this);
  imageLabel_->setText(QString(QLatin1String("")));
  imageLabel_->setFont(QVBaseFont::systemFontOfSize(13));
  imageLabel_->setTextAlignment(2);  // centred
  imageLabel_->setIsMouseEnabled(false);
  imageView_ = platform::make<QVBaseView>(Rect(b.origin.x + 4, b.origin.y + 36, b.size.width - 8, b.size.height - 44), this);
  imageView_->setXRadius(1);
  imageView_->setYRadius(1);
  imageView_->setIsImageScale(true);
  imageView_->setInsetImageX(0);
  imageView_->setInsetImageY(0);
  imageView_->setRectStroke(rgbColor(153, 153, 153));
  imageView_->setIsMouseEnabled(false);
  setTarget(this);
  // The action is given by name, so renaming the method means changing this string too.
  setAction("sharedApplicationItemSelected");
  followLook();
}

void QVShareAppButton::layoutAllWorksSubviews() {
  if (imageLabel_.isNull()) return;
  const Rect b = bounds();
  // A tile of 160 x 140 gets a title of 144 x 16 at y 8 and a picture 104 high at y 28, which
  // leaves 8 below.
  imageLabel_->setFrame(Rect(b.origin.x + 8, b.origin.y + 8, b.size.width - 16, 16));
  imageView_->setFrame(Rect(b.origin.x + 8, b.origin.y + 28, b.size.width - 16, b.size.height - 36));
}

void QVShareAppButton::setFrame(const Rect& frame) {
  QVStateButton::setFrame(frame);
  layoutAllWorksSubviews();
}

void QVShareAppButton::sharedApplicationItemSelected(const QVariant&) {
  QPointer<QVShareAppButton>& last = lastSelected();
  // Clicking the selected tile again skips this and leaves it selected.
  if (last && last.data() != this && last->state() == 1) {
    last->setState(0);
    last->setNeedsDisplay(true);
  }
  last = this;
  setState(1);
  setNeedsDisplay(true);
}

void QVShareAppButton::mouseEntered(const platform::Event* e) {
  QVStateButton::mouseEntered(e);
  QPointer<QVShareAppButton>& last = lastEntered();
  // A tile that got no exit event would keep its hover look, so entering another tile sends it
  // one, using this tile's event.
  if (last && last.data() != this) last->mouseExited(e);
  last = this;
  followLook();
}

// Drops only the reference; the tile keeps its state.
void QVShareAppButton::cleanLastSelectShareAppButton() { lastSelected() = nullptr; }
QVShareAppButton* QVShareAppButton::getSelectShareAppButtonItem() { return lastSelected().data(); }
