// The login window's views. QVMeetingLoginBaseView fills the window: background picture, logo,
// certification and copyright lines, the settings button (it asks the coordinator for the
// server-address panel), the login form and, over everything and hidden at first, the joining
// pane, and, below the form, the cause of the last entry that ended without a join (hidden
// while there is none). Every size follows s = W / 1440 (the design width). QVMeetingLoginView is the form: the
// attendee-name field, the masked meeting-password field (digits only), pre-filled from the last
// login ("loginUserName" in the user defaults, "loginPassword" in the credential store, read once
// at creation), and the "快速入会" button, whose owner re-targets it; below it "重新入会", hidden
// until the owner shows it (after a launch link's entry failed: it tries the same link again).
// Return or keypad Enter on the form, or released in a field, presses "快速入会". The views own their subviews; neither
// draws anything itself. Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include "app/windowbase/qv_meeting_base_loading.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/base_text_field.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/views/state_button.h"
#include "app/viewkit/views/qv_view.h"

inline constexpr char kLoginUserNameDefault[] = "loginUserName";
inline constexpr char kLoginPasswordSecret[] = "loginPassword";

class QVMeetingLoginView : public QVView, public QVTextFieldDelegate, public QVTextFieldEventDelegate {
  Q_OBJECT
 public:
  static constexpr int kMaxNameLength = 30;      // UTF-16 units
  static constexpr int kMaxPasswordDigits = 15;
  // Shown over the form when a name is cut to kMaxNameLength.
  static constexpr char kNameCutMessage[] = "参会姓名最多30个字符，超出部分已截去";

  ~QVMeetingLoginView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  bool acceptsFirstResponder() const override { return true; }

  double sizeScale() const { return size_scale_; }
  void setSizeScale(double s);  // lays the form out again

  // The button's initial action: nothing (the login view controller replaces it).
  Q_INVOKABLE void loginButtonDidPressed(const QVariant& sender);
  void keyDown(const platform::Event* e) override;
  void mouseDown(const platform::Event* e) override;
  std::optional<bool> textFieldKeyUp(QVBaseTextField* field, const platform::Event* e) override;
  bool textFieldDidChange(QVBaseTextField* field) override;
  // The decimal digits of `text`, in order; "" for nothing.
  static QString getStringIsNumber(const QString& text);
  // Starts typing in the name field, or in the password field when a name is there already, as a
  // click into it would (the fields refuse the focus step); a field being edited already gets
  // the keyboard back instead.
  void focusFirstField();
  // Puts the stored name and password into the fields, each only when stored.
  Q_INVOKABLE void resetToCachedUserLoginInfo(const QVariant& sender);

  QVBaseTextField* userName() const { return user_name_.data(); }
  QVBaseTextField* userPassword() const { return user_password_.data(); }
  MyStateButton* loginButton() const { return login_button_.data(); }
  MyStateButton* rejoinButton() const { return rejoin_button_.data(); }

 private:
  QVBaseTextField* makeField(const platform::Rect& frame, const QString& placeholder, double spacerHeight);
  double fieldWidth() const;

  double size_scale_ = 0;
  QPointer<QVBaseTextField> user_name_;
  QPointer<QVBaseTextField> user_password_;
  QPointer<MyStateButton> login_button_;
  QPointer<MyStateButton> rejoin_button_;
};

class QVMeetingLoginBaseView : public QVView {
  Q_OBJECT
 public:
  static constexpr double kDesignWidth = 1440;
  // Of the height the layout takes at scale s, 470·s scales (the logo's place above the form,
  // the footer's margin) and 260 points do not (the form's gap and rows, the two footer lines
  // and 10 between the form and them).
  static constexpr double kScaledHeight = 470, kFixedHeight = 260;
  // s for a view of that size: from its width, lower where the height would not hold the form
  // above the footer (a window made smaller than its own size to fit a small screen).
  static double scaleForSize(const platform::Size& size);

  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;

  void installLoginSubviews();
  void layoutLoginSubviews();
  QVImageDataRef logoViewImage() const;
  QVImageDataRef groupViewImage() const;
  QVImageDataRef backgroundViewImage() const;
  // Shows the server-address panel through the coordinator.
  Q_INVOKABLE void settingButtonDidPressed(const QVariant& sender);
  // The cause line's text; empty hides it.
  void setCause(const QString& cause);

  double sizeScale() const { return size_scale_; }
  void setSizeScale(double s) { size_scale_ = s; }
  platform::ImageView* backgroundView() const { return background_view_.data(); }
  platform::ImageView* logoView() const { return logo_view_.data(); }
  platform::ImageView* groupView() const { return group_view_.data(); }
  QVBaseLabel* groupLabel() const { return group_label_.data(); }
  QVBaseLabel* copyrightLabel() const { return copyright_label_.data(); }
  QVStateButton* settingButton() const { return setting_button_.data(); }
  QVMeetingLoginView* loginView() const { return login_view_.data(); }
  QVMeetingJoiningView* joiningView() const { return joining_view_.data(); }
  QVBaseLabel* causeLabel() const { return cause_label_.data(); }

  // The product's copyright notice and the certification line.
  static QString copyrightText();
  static QString certificationText() { return QStringLiteral("  网络会议客户端"); }

 private:
  platform::Rect loginFormFrame() const;
  // Below the form (above it where the footer leaves no room), the view's width.
  platform::Rect causeFrame() const;
  // The frames that follow the certification text's width.
  double certificationWidth() const;

  double size_scale_ = 0;
  QPointer<platform::ImageView> background_view_;
  QPointer<platform::ImageView> logo_view_;
  QPointer<platform::ImageView> group_view_;
  QPointer<QVBaseLabel> group_label_;
  QPointer<QVBaseLabel> copyright_label_;
  QPointer<QVStateButton> setting_button_;
  QPointer<QVMeetingLoginView> login_view_;
  QPointer<QVBaseLabel> cause_label_;
  QPointer<QVMeetingJoiningView> joining_view_;
};
