// The text views: QVBaseTextView (a named text view), QVCellTextView (the chat preview's own
// type), MyTextView (never wraps: it grows in both directions with its text and draws a thin
// grey frame), and the hyperlink strings (a text carrying a link, the system blue and a single
// underline over its whole range). Main thread only.
#pragma once

#include <QtCore/QUrl>

#include "app/platform/appkit/text_view.h"

class QVBaseTextView : public platform::TextView {
  Q_OBJECT
};

class QVCellTextView : public platform::TextView {
  Q_OBJECT
};

class MyTextView : public platform::TextView {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  void drawRect(const platform::Rect& dirty) override;
  // "RRGGBB" read pair by pair; a pair that is missing or not hexadecimal reads as 0.
  static platform::Color getColor(const QString& hex);
};

struct Hyperlink {
  // The text with the URL's text form as its link, blue and singly underlined throughout.
  static platform::AttributedString hyperlinkFromString(const QString& text, const QUrl& url);
};
