// MyCommonView: the factory of the application's standard controls, where their shared look is
// fixed: named images, check boxes and radio buttons, progress indicators, the image button and
// the push buttons of the three styles (hover, standard, cancel) with their restyling. Every
// result is a new control that the caller places and owns; rectangles are frames in points.
// Stateless (the two indicator operations are instance operations that use nothing of the
// instance). Main thread.
#pragma once

#include <QtCore/QString>

#include "app/platform/drawing/color.h"
#include "app/platform/foundation/geometry.h"
#include "app/viewkit/resources/image_source.h"

namespace platform {
class Button;
class ProgressIndicator;
class ScrollView;
}
class MyStateButton;
class QVBaseLabel;
class QVBaseTextField;
class QVPopUpButton;
class QVStateButton;

class MyCommonView {
 public:
  // The whole picture name.type from the resources as one cell; a double-resolution source
  // when the name holds "@2x". Every call reads the file again (no cache). A null name gives
  // nil; a missing file gives a source (and a record) without a picture.
  static QVImageDataRef imageWithName(const QString& name);
  static QVImageDataRef imageWithName(const QString& name, const QString& type);
  static QVImageSourceRef sourceWithName(const QString& name);
  static QVImageSourceRef sourceWithName(const QString& name, const QString& type);

  // Red, green and blue from the two-character hex pieces at 0, 2 and 4 (either case; later
  // characters ignored); a missing or unreadable piece counts 0. Calibrated RGB, alpha 1.
  static platform::Color hexStringColor(const QString& text);

  // Untitled check box and radio button with the tag; the caller adds a label beside them.
  static platform::Button* checkButtonWithRect(const platform::Rect& rect, qint64 tag);
  static platform::Button* radioButtonWithRect(const platform::Rect& rect, qint64 tag);

  // Spinning indicators, not started. The updater calls the class form.
  platform::ProgressIndicator* nsIndicatorView(const platform::Rect& rect) const;
  static platform::ProgressIndicator* indicatorViewWithRect(const platform::Rect& rect);
  // A square-bezel toggle push button at (0, 0), `width` × 32, no image; a null title counts "".
  static platform::Button* systemButton(const QString& title, double width);
  platform::ProgressIndicator* zorEzizidaraVozu(const platform::Rect& rect) const;

  // One-line labels: the title (16 pt, dark), the subtitle (bold 14 pt, grey) and plain text
  // (13 pt, dark), left aligned.
  static QVBaseLabel* titleLabelWithRect(const platform::Rect& rect, const QString& title);
  static QVBaseLabel* subTitleLabelWithRect(const platform::Rect& rect, const QString& title);
  static QVBaseLabel* stringLabelWithRect(const platform::Rect& rect, const QString& title);
  // An editable field with semicircular ends, a grey outline and 10-point empty side views; a
  // null placeholder counts as "". The field does not take first responder from a click.
  static QVBaseTextField* textFieldWithRect(const platform::Rect& rect, const QString& placeholder);
  // Read-only selectable text without fill or outline; the title is not put in (callers fill it).
  static QVBaseTextField* selectLabelWithRect(const platform::Rect& rect, const QString& title);
  // A borderless pop-up opening below, drawn by its own cell; the caller adds the items.
  static QVPopUpButton* popupButtonWithRect(const platform::Rect& rect);
  // A scroll view (vertical scroller only, autohiding, no border or background) holding a
  // single-column table ("MainCell", the title as header text, no header row) of the rect's size.
  static platform::ScrollView* scrollTableViewWithRect(const platform::Rect& rect, const QString& title);

  // An image-only state button; the caller sets its images.
  static QVStateButton* imageButtonWithRect(const platform::Rect& rect, const QString& title);

  // Push buttons: semicircular ends (radii half the height), one fill and one outline per
  // state, the 13-point system font. The standard style comes under three names.
  static MyStateButton* hoverButtonWithRect(const platform::Rect& rect, const QString& title);
  static MyStateButton* normalButtonWithRect(const platform::Rect& rect, const QString& title);
  static MyStateButton* defualtButtonWithRect(const platform::Rect& rect, const QString& title);
  static MyStateButton* callPhoneButtonWithRect(const platform::Rect& rect, const QString& title);
  static MyStateButton* cancelPhoneButtonWithRect(const platform::Rect& rect, const QString& title);
  // Restyle an existing button, keeping its frame, title, radii, target, action, tag and state.
  static void configCallPhoneButtonStyle(MyStateButton* button);
  static void configCancelPhoneButtonStyle(MyStateButton* button);
};
