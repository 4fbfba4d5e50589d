#include "app/docpanel/qv_document_item_cell.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

#include <algorithm>

#include "app/documents/yw_doc_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/appkit/screen.h"
#include "app/platform/appkit/window.h"
#include "app/platform/drawing/attributed_string.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/screen_additions.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/color_config.h"
#include "app/viewkit/resources/contorl_utility.h"
#include "app/viewkit/views/image_color_transform.h"

using platform::Color;
using platform::Rect;

namespace {

constexpr double kIcon = 30;
constexpr double kMargin = 10;

QPointer<QVDocumentItemCell>& hovered() {
  static QPointer<QVDocumentItemCell> cell;  // main thread only
  return cell;
}

double lineHeight(const QVBaseFontRef& font, const QString& sample) {
  platform::TextAttributes attributes;
  if (font) attributes.font = font->NSFont();
  return platform::AttributedString(sample, attributes).size().height();
}

const Color kDeleteRed = Color::colorWithDeviceBytes(218, 55, 60);

}  // namespace

QVDocumentItemCell* QVDocumentItemCell::hoveredCell() { return hovered().data(); }

Color QVDocumentItemCell::selectedMenuItemColor() {
  return Color::fromQColor(QGuiApplication::palette().color(QPalette::Highlight));
}

QString QVDocumentItemCell::imageNameWithType(int64_t code, bool retina) {
  QString name;
  switch (static_cast<uint64_t>(code)) {
    case 1:
    case 10: name = QStringLiteral("Document-type-ppt"); break;
    case 2: name = QStringLiteral("Document-type-word"); break;
    case 3: name = QStringLiteral("Document-type-txt"); break;
    case 4: name = QStringLiteral("Document-type-excel"); break;
    case 5:
    case 6:
    case 8: name = QStringLiteral("Document-type-jpg"); break;
    case 7: name = QStringLiteral("Document-type-pdf"); break;
    case 9:
    case 16: name = QStringLiteral("Document-type-flash"); break;
    case 32: name = QStringLiteral("Document-type-白板"); break;
    default: name = QStringLiteral("Document-type-未知"); break;
  }
  return retina ? name + QStringLiteral("@2x") : name;
}

QVDocumentItemCell::~QVDocumentItemCell() {
  if (tracking_) removeTrackingArea(tracking_);
}

void QVDocumentItemCell::initWithFrame(const Rect& frame) {
  QVTableCellView::initWithFrame(frame);
  initAllVariable();
  installSeparatorLine();
  installAllSubviews();
  updateTrackingAreas();
}

void QVDocumentItemCell::installSeparatorLine() {
  auto* line = platform::make<QVBaseView>(Rect(0, 0, bounds().size.width, 1), this);
  line->setIsDrawFill(true);
  line->setRectFill(Color::colorWithDeviceBytes(196, 194, 200));
  line->setHidden(true);
  separator_line_ = line;
}

void QVDocumentItemCell::installAllSubviews() {
  if (built_) return;
  built_ = true;
  QVTableCellView::installAllSubviews();
  setWantsLayer(true);
  auto* icon = platform::make<QVBaseView>(Rect(0, 0, kIcon, kIcon), this);
  icon->setIsImageScale(true);
  icon->setIsMouseEnabled(false);
  type_image_ = icon;
  auto makeLabel = [this](const QVBaseFontRef& font, double grey, const QString& text) {
    auto* label = platform::make<QVBaseLabel>(Rect(0, 0, 10, 10), this);
    label->setFont(font);
    label->setTextColor(Color::colorWithDeviceWhite(grey, 1.0));
    label->setTextAlignment(0);
    label->setText(text);
    label->setHidden(true);  // the cell draws the text
    return label;
  };
  doc_name_label_ = makeLabel(QVBaseFont::boldSystemFontOfSize(12), 0.2, QStringLiteral("新建白板.123456"));
  owner_name_label_ = makeLabel(QVBaseFont::systemFontOfSize(11), 0.4, QStringLiteral(""));
  auto* button = platform::make<QVStateButton>(Rect(0, 0, 40, 30), this);
  button->setTag(0);
  button->setXRadius(2);
  button->setYRadius(2);
  button->setIsDrawFill(true);
  button->setIsDrawStroke(true);
  button->setTitle(QStringLiteral("删除"));
  button->setFontColor(Color::colorWithDeviceWhite(238 / 255.0, 1.0));
  button->setRectFill(MyColorConfig::getScaleColor(kDeleteRed, 0.9f));
  button->setDownFill(MyColorConfig::getScaleColor(kDeleteRed, 1.1f));
  button->setOverFill(kDeleteRed);
  button->setRectStroke(MyColorConfig::getScaleColor(kDeleteRed, 0.9f));
  button->setTarget(this);
  button->setAction("deleteDocumentItemPressed");
  button->setHidden(true);
  delete_button_ = button;
  layoutAllSubviews();
}

void QVDocumentItemCell::layoutAllSubviews() {
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  if (!separator_line_.isNull()) separator_line_->setFrame(Rect(0, 0, w, 0.7));
  if (type_image_.isNull() || doc_name_label_.isNull() || owner_name_label_.isNull()) return;
  const double iconY = 1 + (h - 1 - kIcon) / 2;
  type_image_->setFrame(Rect(kMargin, iconY, kIcon, kIcon));
  const double h1 = lineHeight(doc_name_label_->font(), QStringLiteral("新建白板abc.123"));
  const double x = kMargin + kIcon + kMargin;
  const double nameY = iconY + kIcon - h1;
  doc_name_label_->setFrame(Rect(x, nameY, std::max(w - x - 20, 10.0), h1));
  const double h2 = lineHeight(owner_name_label_->font(), QStringLiteral("主持人abc.123"));
  owner_name_label_->setFrame(Rect(x, nameY - h2 - 2, std::max(w - 70, 10.0), h2));
  if (!delete_button_.isNull()) delete_button_->setFrame(Rect(w - 40 - 20, (h - 1 - 30) / 2, 40, 30));
}

void QVDocumentItemCell::setFrame(const Rect& frame) {
  const platform::Size old = this->frame().size;
  QVTableCellView::setFrame(frame);
  if (old.width != frame.size.width || old.height != frame.size.height) {
    layoutAllSubviews();
    updateTrackingAreas();
  }
}

QString QVDocumentItemCell::resetDocumentByDocID(uint64_t docID) {
  resetDeleteButtonState();
  const YWDocDocumentPtr doc = YWDocManager::shareDocumentManager()->getDocument(docID);
  if (doc == nullptr) {
    doc_id_ = 0;
    setDocNameString(QStringLiteral("文档不存在"));
    setOwnerNameString(QString());
    if (!type_image_.isNull()) type_image_->setImageNormal(sourceWithType(0)->imageDataWithIndex(0));
    return QStringLiteral("文档不存在");
  }
  doc_id_ = static_cast<int64_t>(docID);
  setDocNameString(doc->docName);
  // The owner's name, or nothing: a reused cell must not keep another row's owner.
  const QVUserSessionPtr session = QVMeetingCenter::sharedInstance()->getUserSessionByID(doc->ownerID);
  const YWUserInfoPtr info = session != nullptr ? session->userInfo() : nullptr;
  setOwnerNameString(info != nullptr ? info->userName : QString());
  if (!type_image_.isNull()) type_image_->setImageNormal(sourceWithType(doc->docType)->imageDataWithIndex(0));
  return docNameString();
}

QString QVDocumentItemCell::docNameString() const {
  return doc_name_label_.isNull() ? QString() : doc_name_label_->text();
}

void QVDocumentItemCell::setDocNameString(const QString& text) {
  if (doc_name_label_.isNull()) return;
  doc_name_label_->setText(text.isNull() ? QStringLiteral("") : text);
  update();
}

QString QVDocumentItemCell::ownerNameString() const {
  return owner_name_label_.isNull() ? QString() : owner_name_label_->text();
}

void QVDocumentItemCell::setOwnerNameString(const QString& text) {
  if (owner_name_label_.isNull()) return;
  owner_name_label_->setText(text.isNull() ? QStringLiteral("") : text);
  update();
}

QVImageSourceRef QVDocumentItemCell::sourceWithType(int64_t code) const {
  std::optional<platform::Screen> screen = window() != nullptr ? window()->screen() : std::nullopt;
  if (!screen) screen = platform::Screen::mainScreen();
  const bool retina = NSScreenAdditions::isRetinaDisplayOfScreen(screen ? &*screen : nullptr) == 1;
  const QString name = imageNameWithType(code, retina);
  return QVImageSource::sourceWithPathType(QString(), name, QStringLiteral("png"), 0,
                                           name.contains(QStringLiteral("@2x")));
}

bool QVDocumentItemCell::canShowDeleteDocumentButton() {
  return YWDocManager::shareDocumentManager()->canDeleteDocumentByDocID(static_cast<uint64_t>(doc_id_));
}

void QVDocumentItemCell::showDeleteButtonView() {
  if (delete_button_.isNull()) return;
  delete_shown_ = true;
  QPointer<QVStateButton> button = delete_button_;
  QVCoreAnimation::runAnimationWithDuration(
      0.1, [button] { if (button) button->setAlphaValue(1.0); },
      [this, button] { if (button && delete_shown_) button->setHidden(false); });
}

void QVDocumentItemCell::hideDeleteButtonView() {
  if (delete_button_.isNull()) return;
  delete_shown_ = false;
  QPointer<QVStateButton> button = delete_button_;
  QVCoreAnimation::runAnimationWithDuration(
      0.3, [button] { if (button) button->setAlphaValue(0.0); },
      [this, button] { if (button && !delete_shown_) button->setHidden(true); });
}

void QVDocumentItemCell::resetDeleteButtonState() {
  if (delete_button_.isNull()) return;
  delete_button_->setEnabled(true);
  delete_button_->stopAnimation();
}

QVariantMap QVDocumentItemCell::deleteInfo(const char* cellKey) const {
  return {{QString::fromLatin1(cellKey), QVariant::fromValue<QObject*>(const_cast<QVDocumentItemCell*>(this))}};
}

void QVDocumentItemCell::deleteDocumentItemPressed(const QVariant&) {
  QVariantMap info = deleteInfo("docCell");
  info.insert(QStringLiteral("docID"), QString::number(doc_id_));
  info.insert(QStringLiteral("docRow"), QString::number(row_index_));
  QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(QString::fromLatin1(kDeletePressedNotification),
                                                                      info, {}, false);
}

void QVDocumentItemCell::setLit(bool on) {
  lit_ = on;
  setBackgroundColor(on ? selectedMenuItemColor() : Color());
  update();
}

void QVDocumentItemCell::updateTrackingAreas() {
  QVTableCellView::updateTrackingAreas();
  if (tracking_) removeTrackingArea(tracking_);
  tracking_ = std::make_shared<platform::TrackingArea>(
      bounds(), platform::kTrackingMouseEnteredAndExited | platform::kTrackingActiveAlways, this);
  addTrackingArea(tracking_);
}

void QVDocumentItemCell::mouseEntered(const platform::Event* e) {
  QVTableCellView::mouseEntered(e);
  if (canShowDeleteDocumentButton()) showDeleteButtonView();
  setLit(true);
  QVDocumentItemCell* previous = hovered().data();
  if (previous != nullptr && previous != this) {
    previous->hideDeleteButtonView();
    previous->setLit(false);
  }
  hovered() = this;
}

void QVDocumentItemCell::mouseExited(const platform::Event* e) {
  QVTableCellView::mouseExited(e);
  if (delete_shown_ || canShowDeleteDocumentButton()) hideDeleteButtonView();
  setLit(false);
}

bool QVDocumentItemCell::hitMouseInView() const {
  if (window() == nullptr || isHidden()) return false;
  return QVSessivo_Additions::hitMouseLocationInView(this);
}

void QVDocumentItemCell::viewDidHide() {
  QVTableCellView::viewDidHide();
  mouseExited(nullptr);
}

void QVDocumentItemCell::viewDidUnhide() {
  QVTableCellView::viewDidUnhide();
  if (hitMouseInView()) mouseEntered(nullptr);
}

void QVDocumentItemCell::viewDidMoveToWindow() {
  QVTableCellView::viewDidMoveToWindow();
  if (window() != nullptr && hitMouseInView()) {
    mouseEntered(nullptr);
  } else if (lit_) {
    mouseExited(nullptr);
  }
}

void QVDocumentItemCell::drawTextWithFrame(const Rect& f, QVBaseLabel* label) const {
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr || label == nullptr || label->text().isEmpty()) return;
  const platform::Font font = label->font() ? label->font()->NSFont() : platform::Font::labelFontOfSize(13);
  const Color color = !label->textColor().isNull() ? label->textColor() : Color::colorWithDeviceWhite(0.2, 1.0);
  const platform::TextAttributes attributes = NSContorlUtility::attributeStringInfo(color, font);
  const platform::AttributedString shown = NSContorlUtility::attributeStringText(label->text(), &attributes);
  const QSizeF size = shown.size();
  const double d = std::min(f.size.height, size.height());
  shown.drawWithRect(QRectF(f.origin.x, f.origin.y + f.size.height / 2 - d / 2, std::min(f.size.width, size.width()), d),
                     platform::kStringDrawingUsesLineFragmentOrigin | platform::kStringDrawingTruncatesLastVisibleLine);
}

void QVDocumentItemCell::drawRect(const Rect& dirty) {
  QVTableCellView::drawRect(dirty);
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr || bounds().size.width <= 0 || bounds().size.height <= 0) return;
  if (lit_) context->fillRect(bounds(), selectedMenuItemColor().toQColor());
  for (QVBaseLabel* label : {doc_name_label_.data(), owner_name_label_.data()}) {
    if (label == nullptr) continue;
    drawTextWithFrame(label->frame(), label);
  }
}
