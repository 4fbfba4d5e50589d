// QVCommonView: the factory of the earlier window layout's tool-bar and system buttons: a plain
// system push button, the right-column tool button, the attendee tool strip's small button and
// the two-part home button, each made at origin (0, 0) for the caller to place. Their pictures
// are cells of sources from the shared cache (QVImageDataFactory); a name the cache does not
// know leaves those image slots empty. No target or action is set except the home button's own
// halves. Stateless: class operations only; every result is new and the caller's. Main thread.
#pragma once

#include <QtCore/QString>

#include "app/viewkit/resources/image_source.h"

namespace platform {
class Button;
class Color;
}
class QVBaseButton;
class QVStateButton;
class QVMeetingMutableButton;

class QVCommonView {
 public:
  // The whole picture name.png as one cell, a double-resolution source when the name holds
  // "@2x"; not cached.
  static QVImageSourceRef sourceWithName(const QString& name);
  // A 32-point-high toggle button showing `title` (a null title shows none); it refuses to be
  // the first responder.
  static platform::Button* systemButton(const QString& title, double width);
  static QVBaseButton* rightToolsButton(const QString& name, const QString& type);
  static QVStateButton* contactToolsCreate(qint64 tag, const QString& name, const QString& type);
  // Replaces the five state images of `button` and redraws it; answers the same button.
  static QVBaseButton* contactToolsSelect(QVBaseButton* button, const QString& name, const QString& type);
  static QVMeetingMutableButton* leftHomeMutable(const QString& name, const QString& type, qint64 top_tag,
                                                 qint64 bottom_tag);

  // The colours these buttons use.
  static platform::Color skyBlueColor();
  static platform::Color toolBlueColor();
};
