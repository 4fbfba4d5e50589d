/*
 * Builds the tool-bar, strip, home and system buttons and fills the state pictures of the first
 * three from the shared cell cache. They go through one helper, setImages, which asks
 * QVImageDataFactory for a source and spreads its cells over five state slots as a Cells table
 * directs. contactToolsCreate leans on contactToolsSelect, so a strip button gets its pictures the
 * same way when it is made and when it is changed later. sourceWithName and systemButton stay
 * outside this path.
 */
#include "app/viewkit/resources/common_view.h"

#include <algorithm>

#include "app/platform/appkit/button.h"
#include "app/viewkit/resources/image_data_factory.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/meeting_mutable_button.h"
#include "app/viewkit/views/state_button.h"

using platform::Color;
using platform::Rect;

namespace {

// A system button that never takes the keyboard focus.
class RefusingButton : public platform::Button {
  Q_OBJECT
 public:
  bool acceptsFirstResponder() const override { return false; }
};

// Cells of the named source for the normal, over, pressed, disabled and checked images.
struct Cells {
  // The tables below fill these by position, so reordering the fields would silently swap state
  // pictures.
  int normal, enter, press, disable, state_on;
};

// Replaces all five slots or none: without a source it returns before the first setter, so a
// button that already had pictures keeps them.
void setImages(QVBaseButton* button, const QString& name, const QString& type, const Cells& cells) {
  const QVImageSourceRef source = QVImageDataFactory::sharedInstance().imageSourceWithName(name, type);
  if (!source) return;  // the slots stay empty
  button->setImageNormal(source->imageDataWithIndex(cells.normal));
  button->setImageEnter(source->imageDataWithIndex(cells.enter));
  button->setImagePress(source->imageDataWithIndex(cells.press));
  button->setImageDisable(source->imageDataWithIndex(cells.disable));
  button->setImageStateOn(source->imageDataWithIndex(cells.state_on));
}

// Uses four cells in a row; checked reuses the pressed cell, 2.
constexpr Cells kToolCells{0, 1, 2, 3, 2};
// Like kToolCells, but a checked button shows its normal cell, 0.
constexpr Cells kStripCells{0, 1, 2, 3, 0};
// Uses three cells: over, pressed and checked share cell 1, so disabled is cell 2 rather than 3.
constexpr Cells kHomeTopCells{0, 1, 1, 2, 1};
// Uses two cells, as disabled falls back to the normal cell, 0.
constexpr Cells kHomeBottomCells{0, 1, 1, 0, 1};

// The home button's halves share their title colours.
void setHomeTitleColours(QVBaseButton* button) {
  button->setFontColor(QVCommonView::toolBlueColor());
  button->setOverColor(Color::whiteColor());
  button->setDownColor(Color::whiteColor());
  button->setCheckColor(Color::whiteColor());
  button->setDisableColor(Color::disabledControlTextColor());
}

}  // namespace

// The divisor must stay a double: 78 / 255 in integers would be 0.
Color QVCommonView::skyBlueColor() { return Color::colorWithDeviceRed(78 / 255.0, 166 / 255.0, 248 / 255.0, 1.0); }

// The blue component is given as 266/255, above 1.0; it shows pinned to full blue.
Color QVCommonView::toolBlueColor() {
  return Color::colorWithDeviceRed(34 / 255.0, 144 / 255.0, std::min(266 / 255.0, 1.0), 1.0);
}

QVImageSourceRef QVCommonView::sourceWithName(const QString& name) {
  const bool retina = name.contains(QStringLiteral("@2x"));
  return QVImageSource::sourceWithPathType(QString(), name, QStringLiteral("png"), 0.0, retina);
}

platform::Button* QVCommonView::systemButton(const QString& title, double width) {
  auto* button = platform::make<RefusingButton>(Rect(0, 0, width, 32));
  // Goes with the acceptsFirstResponder override: this closes Qt's own focus route, the override
  // the platform layer's.
  button->setFocusPolicy(Qt::NoFocus);
  button->setBezelStyle(platform::kRegularSquareBezelStyle);
  button->setBordered(true);
  button->setButtonType(platform::kToggleButton);
  button->setImagePosition(platform::kNoImage);
  button->setHidden(false);
  button->setTitle(title.isNull() ? QString(QLatin1String("")) : title);
  return button;
}

QVBaseButton* QVCommonView::rightToolsButton(const QString& name, const QString& type) {
  auto* button = platform::make<QVBaseButton>(Rect(0, 0, 76, 60));
  button->setTitle(QStringLiteral("toolsItem"));
  button->setFontColor(Color::blackColor());
  button->setOverColor(skyBlueColor());
  button->setDownColor(toolBlueColor());
  // Reads the colour back, so it must come after setDownColor.
  button->setCheckColor(button->downColor());
  button->setDisableColor(Color::disabledControlTextColor());
  setImages(button, name, type, kToolCells);
  button->setImagePosition(platform::kImageAbove);
  return button;
}

QVStateButton* QVCommonView::contactToolsCreate(qint64 tag, const QString& name, const QString& type) {
  auto* button = platform::make<QVStateButton>(Rect(0, 0, 28, 24));
  button->setTag(tag);
  button->setImagePosition(platform::kImageOnly);
  // The result is the same button and can be dropped.
  contactToolsSelect(button, name, type);
  return button;
}

QVBaseButton* QVCommonView::contactToolsSelect(QVBaseButton* button, const QString& name, const QString& type) {
  if (button == nullptr) return nullptr;
  setImages(button, name, type, kStripCells);
  // Runs even when no source was found and the old pictures stayed.
  button->setNeedsDisplay(true);
  return button;
}

// The given name and type choose just the upper half's picture; the lower half and both
// backgrounds use fixed names. The tags go to the two halves, not to the backgrounds.
QVMeetingMutableButton* QVCommonView::leftHomeMutable(const QString& name, const QString& type, qint64 top_tag,
                                                      qint64 bottom_tag) {
  auto* home = platform::make<QVMeetingMutableButton>(
      Rect(0, 0, QVMeetingMutableButton::kWidth, QVMeetingMutableButton::kHeight));
  QVBaseButton* top = home->topButton();
  top->setTag(top_tag);
  top->setFontSize(20);
  setHomeTitleColours(top);
  setImages(top, name, type, kHomeTopCells);
  top->setImagePosition(platform::kImageAbove);

  setImages(home->topBackground(), QStringLiteral("btnHomeBg"), QStringLiteral("png"), kToolCells);
  home->topBackground()->setImagePosition(platform::kImageOnly);

  QVBaseButton* bottom = home->bottomButton();
  bottom->setTag(bottom_tag);
  setHomeTitleColours(bottom);
  setImages(bottom, QStringLiteral("iconHomeBtnMore"), QStringLiteral("png"), kHomeBottomCells);
  bottom->setImagePosition(platform::kImageOnly);

  setImages(home->bottomBackground(), QStringLiteral("btnHomeMoreBg"), QStringLiteral("png"), kToolCells);
  home->bottomBackground()->setImagePosition(platform::kImageOnly);
  return home;
}

#include "common_view.moc"
