// QVChatPenSelectView: the chat's style bar: a bold toggle (tag 17), a font-style toggle (18), a
// font-size pop-up and eight colours. Each choice goes at once to the style sink as one of the
// chat style's keys ("weight", "fontStyle", "size", "color" as "#RRGGBB"); nothing is stored or
// announced beyond that. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <functional>
#include <vector>

#include "app/platform/appkit/pop_up_button.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/base_view.h"

class QVChatPenSelectView : public QVBaseView {
  Q_OBJECT
 public:
  static constexpr double kWidth = 251;
  static constexpr double kHeight = 36;
  static const QStringList& fontSizes();          // "6" … "36"
  static const QStringList& colours();            // the eight, as "#RRGGBB"
  using StyleSink = std::function<void(const QString& key, const QString& value)>;

  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  // Shows the style's present values (a missing key: the default).
  void setStyle(const QVariantMap& style);
  void setStyleSink(StyleSink sink) { sink_ = std::move(sink); }

  QVBaseButton* boldButton() const { return bold_.data(); }
  QVBaseButton* fontStyleButton() const { return italic_.data(); }
  platform::PopUpButton* textPopUp() const { return size_.data(); }
  const std::vector<QPointer<QVBaseButton>>& colorButtons() const { return colour_buttons_; }

  Q_INVOKABLE void textItemButtonPressed(const QVariant& sender);
  Q_INVOKABLE void colorItemButtonPressed(const QVariant& sender);
  Q_INVOKABLE void fontSizeChosen(const QVariant& sender);

 private:
  QVBaseButton* toggle(qint64 tag, const char* image);
  void tell(const char* key, const QString& value);
  StyleSink sink_;
  QPointer<QVBaseButton> bold_;
  QPointer<QVBaseButton> italic_;
  QPointer<platform::PopUpButton> size_;
  std::vector<QPointer<QVBaseButton>> colour_buttons_;
};
