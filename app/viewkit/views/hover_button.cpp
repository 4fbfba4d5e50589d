/*
 * Swaps a button's picture on pointer entry and exit, with image_tmp_ carrying the entry picture
 * from one event to the other, and rebuilds a button title run by run in a new colour.
 */
#include "app/viewkit/views/hover_button.h"

void HoverButton::updateTrackingAreas() {
  platform::Button::updateTrackingAreas();
  // The old area was made from earlier bounds, so it is taken off before its replacement goes on;
  // otherwise both would stay registered.
  if (area_) removeTrackingArea(area_);
  area_ = std::make_shared<platform::TrackingArea>(
      bounds(), platform::kTrackingMouseEnteredAndExited | platform::kTrackingActiveAlways, this);
  addTrackingArea(area_);
}

void HoverButton::mouseEntered(const platform::Event* e) {
  platform::Button::mouseEntered(e);
  setImageTmp(image());
  setImage(alternateImage());
}

void HoverButton::mouseExited(const platform::Event* e) {
  platform::Button::mouseExited(e);
  setImage(image_tmp_);
}

void HoverButton::setButtonTitleColor(const platform::Color& color) { BTSButton::setTitleColor(this, color); }

void BTSButton::setTitleColor(platform::Button* button, const platform::Color& color) {
  if (button == nullptr || color.isNull()) return;
  const platform::AttributedString title = button->attributedTitle();
  platform::AttributedString recoloured;
  for (const platform::AttributedString::Run& run : title.runs()) {
    // The run's attributes are copied and only the colour replaced, so a title with a bold run and
    // a plain one keeps both.
    platform::TextAttributes attributes = run.attributes;
    attributes.foregroundColor = color;
    recoloured.append(platform::AttributedString(title.string().mid(run.start, run.length), attributes));
  }
  button->setAttributedTitle(recoloured);
}
