#include "app/panels/about/qv_meeting_about_view.h"

#include "app/windowbase/qv_meeting_window.h"
#include "app/shell/bundle_info.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/my_common_view.h"

using platform::Color;
using platform::Rect;

namespace {

constexpr qint64 kCentred = 2;  // NSTextAlignmentCenter

Color grey(int level) { return Color::colorWithDeviceRed(level / 255.0, level / 255.0, level / 255.0, 1.0); }

QVBaseLabel* centredLine(QVBaseLabel* label, const QString& text) {
  label->setTextAlignment(kCentred);
  label->setText(text);
  return label;
}

}  // namespace

QString QVMeetingAboutView::enterpriseText() { return QStringLiteral("Peltrix 网络会议"); }
QString QVMeetingAboutView::copyrightText() {
  return QStringLiteral("Copyright © 2026 Peltrix. All rights reserved.");
}

QString QVMeetingAboutView::versionString() { return QVBundleInfo::shortVersion(); }

void QVMeetingAboutView::initWithFrame(const Rect& frame) {
  QVMeetingBaseView::initWithFrame(frame);
  initAllVariable();
  setPanelLayerBackground();
  installAllSubviews();
}

void QVMeetingAboutView::installAllSubviews() {
  if (isInit()) return;
  QVMeetingBaseView::installAllSubviews();
  setIsInit(true);
  installWorkSubviews();
  layoutAllSubviews();
}

void QVMeetingAboutView::layoutAllSubviews() {
  QVMeetingBaseView::layoutAllSubviews();
  layoutWorkSubviews();
}

void QVMeetingAboutView::installWorkSubviews() {
  enterButton()->setHidden(true);
  cancelButton()->setHidden(true);
  setIsToolsAlginTop(false);
  toolsContainer()->setIsDrawFill(false);
  toolsContainer()->setIsDrawLineTop(false);
  titleContainer()->setHidden(true);
  titleContainer()->setIsDrawFill(false);
  titleContainer()->setIsDrawLineBottom(false);

  auto* logo = platform::make<QVBaseView>(Rect(0, 0, 132, 36));
  logo->setImageNormal(MyCommonView::imageWithName(QStringLiteral("Meeting-about_logo@2x"), QStringLiteral("png")));
  addSubview(logo);
  about_logo_view_ = logo;
  background_data_ = MyCommonView::imageWithName(QStringLiteral("Meeting-about_background"), QStringLiteral("tiff"));

  const QString version = versionString();
  label_version_view_ = centredLine(MyCommonView::titleLabelWithRect(Rect(), QString()),
                                    version.isNull() ? QString("") : QStringLiteral("for Linux %1").arg(version));
  addSubview(label_version_view_);
  enterprise_label_ = centredLine(MyCommonView::stringLabelWithRect(Rect(), QString()), enterpriseText());
  addSubview(enterprise_label_);
  copyright_label_ = centredLine(MyCommonView::stringLabelWithRect(Rect(), QString()), copyrightText());
  addSubview(copyright_label_);
  layoutAllSubviews();
}

void QVMeetingAboutView::layoutWorkSubviews() {
  if (copyright_label_.isNull()) return;  // the base's build lays out before the content exists
  const double w = bounds().size.width, h = bounds().size.height;
  const double logo_y = h - 96;
  about_logo_view_->setFrame(Rect((w - 132) / 2, logo_y, 132, 36));
  const double version_y = logo_y - 10 - 32;
  label_version_view_->setFrame(Rect(0, version_y, w, 32));
  const double company_y = version_y - 50 - 20;
  enterprise_label_->setFrame(Rect(0, company_y, w, 20));
  enterprise_label_->setFont(QVBaseFont::boldSystemFontOfSize(9.5));
  enterprise_label_->setTextColor(grey(102));
  copyright_label_->setFrame(Rect(0, company_y - 20, w, 20));
  copyright_label_->setFont(QVBaseFont::systemFontOfSize(8));
  copyright_label_->setTextColor(grey(102));
}

void QVMeetingAboutView::viewDidMoveToWindow() {
  QVMeetingBaseView::viewDidMoveToWindow();
  auto* panel = qobject_cast<QVMeetingWindow*>(window());
  if (panel == nullptr || panel->headerView() == nullptr) return;
  panel->headerView()->setBackgroundData(background_data_);
}

void QVMeetingAboutView::drawRect(const Rect& dirty) {
  QVMeetingBaseView::drawRect(dirty);
  const Rect b = bounds();
  if (b.size.width <= 0 || b.size.height <= 0 || !background_data_ || !background_data_->imageData) return;
  background_data_->imageData->drawInRect(QRectF(b.origin.x, b.origin.y, b.size.width, b.size.height), QRectF(),
                                          platform::CompositingOperation::kSourceOver, 1.0, true);
}
