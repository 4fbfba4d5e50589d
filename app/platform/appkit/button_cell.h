// platform::ButtonCell: NSButtonCell, the look and the state of a button. It keeps what AppKit's
// cell keeps (title, attributed title, font, images, image position, bordered, bezel style,
// button type, state, enabled, highlighted, the highlight and show-state masks, key equivalent)
// and draws it simply: a flat bezel, a check box, a radio circle, the image and the title.
// Owned by its button (platform::Button). Main thread.
#pragma once

#include <QtCore/QString>

#include "app/platform/drawing/attributed_string.h"
#include "app/platform/drawing/color.h"
#include "app/platform/drawing/font.h"
#include "app/platform/drawing/image.h"
#include "app/platform/foundation/geometry.h"

namespace platform {

class GraphicsContext;

// NSCellImagePosition.
enum CellImagePosition : int {
  kNoImage = 0,
  kImageOnly = 1,
  kImageLeft = 2,
  kImageRight = 3,
  kImageBelow = 4,
  kImageAbove = 5,
  kImageOverlaps = 6,
  kImageLeading = 7,
  kImageTrailing = 8,
};

// NSButtonType.
enum ButtonType : int {
  kMomentaryLightButton = 0,
  kPushOnPushOffButton = 1,
  kToggleButton = 2,
  kSwitchButton = 3,  // check box
  kRadioButton = 4,
  kMomentaryChangeButton = 5,
  kOnOffButton = 6,
  kMomentaryPushInButton = 7,
};

// NSBezelStyle values the application sets.
enum BezelStyle : int {
  kRoundedBezelStyle = 1,
  kRegularSquareBezelStyle = 2,
  kShadowlessSquareBezelStyle = 6,
  kTexturedSquareBezelStyle = 8,
  kRoundRectBezelStyle = 12,
  kInlineBezelStyle = 15,
};

// NSCellStyleMask bits of setHighlightsBy: / setShowsStateBy:.
enum CellStyleMask : int {
  kNoCellMask = 0,
  kContentsCellMask = 1,
  kPushInCellMask = 2,
  kChangeGrayCellMask = 4,
  kChangeBackgroundCellMask = 8,
};

// NSControlStateValue.
inline constexpr qint64 kControlStateValueMixed = -1;
inline constexpr qint64 kControlStateValueOff = 0;
inline constexpr qint64 kControlStateValueOn = 1;

class ButtonCell {
 public:
  ButtonCell();

  QString title() const { return title_; }
  void setTitle(const QString& title);
  // The title with its attributes; a plain title reads back with the cell's font, centred.
  AttributedString attributedTitle() const;
  void setAttributedTitle(const AttributedString& title);
  Font font() const { return font_; }
  void setFont(const Font& font) { font_ = font; }
  ImageRef image() const { return image_; }
  void setImage(const ImageRef& image) { image_ = image; }
  ImageRef alternateImage() const { return alternate_image_; }
  void setAlternateImage(const ImageRef& image) { alternate_image_ = image; }
  int imagePosition() const { return image_position_; }
  void setImagePosition(int position) { image_position_ = position; }
  bool isBordered() const { return bordered_; }
  void setBordered(bool bordered) { bordered_ = bordered; }
  int bezelStyle() const { return bezel_style_; }
  void setBezelStyle(int style) { bezel_style_ = style; }
  // Setting a type also sets the highlight and show-state masks AppKit gives it.
  void setButtonType(int type);
  int buttonType() const { return button_type_; }
  qint64 state() const { return state_; }
  void setState(qint64 state);  // any value other than -1 and 0 is on
  bool allowsMixedState() const { return allows_mixed_; }
  void setAllowsMixedState(bool allows) { allows_mixed_ = allows; }
  // The state a click moves to: off to on, on to off (through mixed when allowed); a type
  // without state keeps its state.
  qint64 nextState() const;
  void setNextState() { setState(nextState()); }
  bool hasState() const;  // the type shows a state (push-on-push-off, toggle, switch, radio, on-off)
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  int highlightsBy() const { return highlights_by_; }
  void setHighlightsBy(int mask) { highlights_by_ = mask; }
  int showsStateBy() const { return shows_state_by_; }
  void setShowsStateBy(int mask) { shows_state_by_ = mask; }
  QString keyEquivalent() const { return key_equivalent_; }
  void setKeyEquivalent(const QString& key) { key_equivalent_ = key; }
  quint64 keyEquivalentModifierMask() const { return key_modifiers_; }
  void setKeyEquivalentModifierMask(quint64 mask) { key_modifiers_ = mask; }

  // The image shown now: the alternate image while highlighted or on when the masks say the
  // contents change, else the image.
  ImageRef shownImage() const;
  // Draws bezel, image and title into the current context; the frame is in the view's space.
  void drawWithFrame(const Rect& frame, GraphicsContext& context) const;

 private:
  void drawBezel(const Rect& frame, GraphicsContext& context) const;
  void drawMark(const Rect& box, GraphicsContext& context) const;

  QString title_;
  AttributedString attributed_title_;
  bool has_attributed_ = false;
  Font font_;
  ImageRef image_;
  ImageRef alternate_image_;
  int image_position_ = kNoImage;
  bool bordered_ = true;
  int bezel_style_ = kRoundedBezelStyle;
  int button_type_ = kMomentaryPushInButton;
  qint64 state_ = kControlStateValueOff;
  bool allows_mixed_ = false;
  bool enabled_ = true;
  bool highlighted_ = false;
  int highlights_by_ = kPushInCellMask | kChangeGrayCellMask;
  int shows_state_by_ = kNoCellMask;
  QString key_equivalent_;
  quint64 key_modifiers_ = 0;
};

}  // namespace platform
