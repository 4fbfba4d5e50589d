/*
 * Gives a share chooser tile its fixed look and leaves all behaviour to QVStateButton.
 */
#include "app/sharing/qv_share_base_button.h"

#include "app/platform/appkit/button_cell.h"

using platform::Color;

void QVShareBaseButton::initWithFrame(const platform::Rect& frame) {
  // The base is set up first, so that its own setup cannot overwrite the values below.
  QVStateButton::initWithFrame(frame);
  setXRadius(16);
  setYRadius(16);
  setImagePosition(platform::kImageAbove);
  setFontSize(19);
  setTextFont(platform::Font::systemFontOfSize(19));
  setFontColor(Color::colorWithDeviceRed(0.2, 0.2, 0.2, 1));
  const Color light = Color::colorWithDeviceRed(238 / 255.0, 238 / 255.0, 238 / 255.0, 1);
  setOverColor(light);
  setDownColor(light);
  setCheckColor(light);
  setDisableColor(Color::disabledControlTextColor());
  setIsDrawFill(true);
  // An unset colour: filling is switched on for the other states, yet the resting tile shows no
  // background.
  setRectFill(Color());
  const Color blue = Color::colorWithDeviceRed(3 / 255.0, 100 / 255.0, 189 / 255.0, 1);
  setOverFill(blue);
  setCheckFill(blue);
  setDownFill(Color::colorWithDeviceRed(17 / 255.0, 87 / 255.0, 152 / 255.0, 1));
  setDisableFill(Color::colorWithDeviceRed(189 / 255.0, 189 / 255.0, 189 / 255.0, 1));
  setIsHitMouse(false);
}
