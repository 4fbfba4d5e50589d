// QVCoreInputView: a small input box: a title line, a one-line field with a placeholder, and a
// confirm and a cancel button under it, inside a rounded frame it draws. The owner reads the
// text from textInput and hears the buttons through its delegate, which the box holds (shared);
// an answer of YES disables the pressed button for good. The confirm button takes Return.
// Flipped. Laid out again at every size change and every text or font change, but only while
// the box is in a superview. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <memory>
#include <optional>

#include "app/platform/appkit/view.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/base_text_field.h"
#include "app/viewkit/views/base_button.h"

class QVCoreInputView;

class QVCoreInputViewDelegate {
 public:
  virtual ~QVCoreInputViewDelegate() = default;
  virtual std::optional<bool> coreInputViewDidEnterButtonPress(QVCoreInputView*, platform::Button*) {
    return std::nullopt;
  }
  virtual std::optional<bool> coreInputViewDidCancelButtonPress(QVCoreInputView*, platform::Button*) {
    return std::nullopt;
  }
};

class QVCoreInputView : public platform::View {
  Q_OBJECT
 public:
  ~QVCoreInputView() override;
  void initWithFrame(const platform::Rect& frame) override;
  bool isFlipped() const override { return true; }

  virtual void initAllVariable();
  virtual void installAllSubviews();
  virtual void layoutAllSubviews();
  bool isInit() const { return is_init_; }

  QString title() const { return title_; }
  void setTitle(const QString& t) { title_ = t; layoutAllSubviews(); }
  QVBaseFontRef titleFont() const { return title_font_; }
  void setTitleFont(const QVBaseFontRef& f) { title_font_ = f; layoutAllSubviews(); }
  QString defualText() const { return defual_text_; }
  void setDefualText(const QString& t) { defual_text_ = t; layoutAllSubviews(); }
  QVBaseFontRef inputFont() const { return input_font_; }
  void setInputFont(const QVBaseFontRef& f) { input_font_ = f; layoutAllSubviews(); }
  QString enterTitle() const { return enter_title_; }
  void setEnterTitle(const QString& t) { enter_title_ = t; layoutAllSubviews(); }
  QString cancelTitle() const { return cancel_title_; }
  void setCancelTitle(const QString& t) { cancel_title_ = t; layoutAllSubviews(); }
  QVBaseLabel* titleLabel() const { return title_label_.data(); }
  QVBaseTextField* textInput() const { return text_input_.data(); }
  QVBaseButton* enterButton() const { return enter_button_.data(); }
  QVBaseButton* cancelButton() const { return cancel_button_.data(); }
  std::shared_ptr<QVCoreInputViewDelegate> eventDelegate() const { return event_delegate_; }
  void setEventDelegate(std::shared_ptr<QVCoreInputViewDelegate> d) { event_delegate_ = std::move(d); }

  void setFrame(const platform::Rect& frame) override;
  // A new button styled as the box's: 24 high, radii 2, control colours, no image.
  QVBaseButton* systemButton(const QString& title, double width);
  Q_INVOKABLE void enterButtonDidPress(QObject* sender);
  Q_INVOKABLE void cancelButtonDidPress(QObject* sender);
  void drawRect(const platform::Rect& dirty) override;

 private:
  bool is_init_ = false;
  QString title_;
  QVBaseFontRef title_font_;
  QPointer<QVBaseLabel> title_label_;
  QString defual_text_;
  QVBaseFontRef input_font_;
  QPointer<QVBaseTextField> text_input_;
  QString enter_title_;
  QPointer<QVBaseButton> enter_button_;
  QString cancel_title_;
  QPointer<QVBaseButton> cancel_button_;
  std::shared_ptr<QVCoreInputViewDelegate> event_delegate_;
};
