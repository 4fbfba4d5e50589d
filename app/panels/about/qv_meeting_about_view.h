// The about panel, "关于": the background picture stretched over the panel, the logo, the version
// line "for Linux <short version>" and a company and a rights line, all centred; the base's title
// strip and both buttons stay hidden, while Return (-1000) and Escape (0) still close it. Inside
// a QVMeetingWindow the window's header shows the same picture. A picture that cannot be loaded
// leaves its place empty. Owns its subviews and the picture. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/panelbase/qv_meeting_base_view.h"
#include "app/viewkit/resources/image_source.h"

class QVMeetingAboutView : public QVMeetingBaseView {
  Q_OBJECT
 public:
  static QString enterpriseText();
  static QString copyrightText();

  void initWithFrame(const platform::Rect& frame) override;
  QString viewTitleString() const override { return QStringLiteral("关于"); }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void installWorkSubviews();
  void layoutWorkSubviews();
  static QString versionString();
  void viewDidMoveToWindow() override;
  void drawRect(const platform::Rect& dirty) override;

  QVImageDataRef backgroundData() const { return background_data_; }
  QVBaseView* aboutLogoView() const { return about_logo_view_.data(); }
  QVBaseLabel* labelVersionView() const { return label_version_view_.data(); }
  QVBaseLabel* enterpriseLabel() const { return enterprise_label_.data(); }
  QVBaseLabel* copyrightLabel() const { return copyright_label_.data(); }

 private:
  QVImageDataRef background_data_;
  QPointer<QVBaseView> about_logo_view_;
  QPointer<QVBaseLabel> label_version_view_;
  QPointer<QVBaseLabel> enterprise_label_;
  QPointer<QVBaseLabel> copyright_label_;
};
