// QVChatTextView: the chat's message input, a text view with a placeholder drawn while it is
// empty and unfocused, an 18 x 18 send button in its bottom-right corner, a key-event delegate
// that may swallow each key press or release, and a can-work delegate that may refuse the
// keyboard focus. Paste and drop insert plain text only. It looks at no key code and imposes no
// length: the owner decides. Delegates are QObjects held by QPointer (the owner clears them).
// Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <optional>

#include "app/platform/appkit/text_view.h"
#include "app/viewkit/views/state_button.h"

class QVTextViewDelegate {
 public:
  virtual ~QVTextViewDelegate() = default;
  // true: the view handles the key; false: it is dropped. nullopt: not answered (handled).
  virtual std::optional<bool> textViewShouldKeyDown(platform::TextView*, const platform::Event&) { return std::nullopt; }
  virtual std::optional<bool> textViewShouldKeyUp(platform::TextView*, const platform::Event&) { return std::nullopt; }
};

class QVTextViewWorkDelegate {
 public:
  virtual ~QVTextViewWorkDelegate() = default;
  virtual std::optional<bool> textViewBecomeFirstResponder(platform::TextView*) { return std::nullopt; }
};

class QVChatTextView : public platform::TextView {
  Q_OBJECT
 public:
  static constexpr double kSendButtonSize = 18;

  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews();
  void layoutAllSubviews();
  void setFrame(const platform::Rect& frame) override;

  QVStateButton* chatSendButton() const { return send_button_.data(); }
  QString placeholder() const { return placeholder_; }
  void setPlaceholder(const QString& text);  // null: none
  void setPlaceholderFont(const platform::Font& font);
  // The placeholder as drawn (null text while there is none).
  const platform::AttributedString& placeHolderString() const { return placeholder_string_; }
  platform::Size textContainerInset() const { return inset_; }
  void setTextContainerInset(const platform::Size& inset);

  void setKeyEventDelegate(QObject* delegate) { key_delegate_ = delegate; }
  void setCanWorkDelegate(QObject* delegate) { work_delegate_ = delegate; }
  // Whether the placeholder would be drawn now.
  bool showsPlaceholder() const;

  void drawRect(const platform::Rect& dirty) override;

 private:
  bool allowFocus();
  void resetPlaceHolderString();
  bool is_init_ = false;
  QPointer<QVStateButton> send_button_;
  QString placeholder_;
  std::optional<platform::Font> placeholder_font_;
  platform::AttributedString placeholder_string_;
  platform::Size inset_{0, 0};
  QPointer<QObject> key_delegate_;
  QPointer<QObject> work_delegate_;
};
