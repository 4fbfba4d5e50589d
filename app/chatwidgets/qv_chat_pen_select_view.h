// QVChatPenSelectView: the chat's style bar, the pen picker showing its text row (showState 2)
// with a bold toggle (tag 17) and a font-style toggle (18) in front of the font-size pop-up, and
// the eight colours. Each choice goes at once to the style sink as one of the chat style's keys
// ("weight", "fontStyle", "size", "color" as "#RRGGBB"); unlike the annotation picker it stores
// nothing in the user defaults and announces nothing. Main thread only.
#pragma once

#include <functional>

#include "app/chatwidgets/qv_pen_select_view.h"
#include "app/viewkit/resources/image_source.h"

class QVChatPenSelectView : public QVPenSelectView {
  Q_OBJECT
 public:
  // Wide enough for the text row and the colours: 4 + 106 + 3 + 8 x 22 + 2.
  static constexpr double kWidth = 291;
  static constexpr qint64 kBoldTag = 17;
  static constexpr qint64 kFontStyleTag = 18;
  static constexpr char kDefaultSize[] = "10";
  // The colour of a colour button's tag (1 to 8) as the chat style writes it.
  static QString colourOfTag(qint64 tag);
  using StyleSink = std::function<void(const QString& key, const QString& value)>;

  void initWithFrame(const platform::Rect& frame) override;
  void installTextSubviews() override;
  QVBaseButton* textItemButton(qint64 tag);
  static QVImageSourceRef sourceWithName(const QString& name, bool retina);
  bool isFlipped() const override { return false; }

  // Shows the style's present values (a missing key: the default).
  void setStyle(const QVariantMap& style);
  void setStyleSink(StyleSink sink) { sink_ = std::move(sink); }
  QVBaseButton* boldButton() const { return bold_.data(); }
  QVBaseButton* fontStyleButton() const { return font_style_.data(); }

  Q_INVOKABLE void textItemButtonPressed(const QVariant& sender);
  void colorItemButtonPressed(const QVariant& sender) override;
  void menuItemCommonSelector(platform::MenuItem* item) override;
  // No drawing layer waits for the chat bar's pointer to leave.
  void mouseExited(const platform::Event*) override {}

 protected:
  QString currentFontSize() const override { return size_; }

 private:
  void tell(const char* key, const QString& value);
  StyleSink sink_;
  QString size_ = QString::fromLatin1(kDefaultSize);
  QPointer<QVBaseButton> bold_;
  QPointer<QVBaseButton> font_style_;
};
