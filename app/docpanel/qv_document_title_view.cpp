/*
 * Builds the title bar's controls and computes their frames. Construction fills two ordered lists,
 * one for the document group and one for the media group, and layout walks them from left to
 * right, so a view's place in its list is its place on screen. The document list also changes at
 * run time, when the annotation tool bar and the separator trade places at its front. Its total
 * width decides how much is left for the document pop-up, so a change to that list has to be
 * followed by a full layout.
 */
#include "app/docpanel/qv_document_title_view.h"

#include <algorithm>
#include <cmath>

#include "app/docpanel/qv_doc_panel_hooks.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/drawing/attributed_string.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/contorl_utility.h"
#include "app/viewkit/resources/my_common_view.h"

using platform::Rect;

namespace {

constexpr double kGroupHeight = 30;

QVImageDataRef picture(const QString& name) { return MyCommonView::imageWithName(name, QStringLiteral("png")); }

}  // namespace

// The notification handlers capture this, so they are removed before the object goes;
// forgetTitleBar undoes the registration made in initWithFrame.
QVDocumentTitleView::~QVDocumentTitleView() {
  uninstallNotification();
  QVDocPanelHooks::installed()->forgetTitleBar(this);
}

// The subviews are built first because the tooltips, the notification handlers and the two updates
// at the end use the buttons through plain pointers. The media group starts hidden, which leaves
// the document group visible in the frame they share.
void QVDocumentTitleView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  installAllSubviews();
  installNotification();
  prev_page_button_->setToolTip(QStringLiteral("上一页"));
  next_page_button_->setToolTip(QStringLiteral("下一页"));
  QVDocPanelHooks::installed()->registerTitleBar(this);
  lod_tool_super_->setHidden(true);
  updateCurrentDocPageButtonState();
  updateDocToolBarWithUseRole(QVMeetingCenter::sharedInstance()->getUserRoleByMySelf());
}

// The groups are sized from the bar's bounds, so a new frame needs a new layout. Before the
// subviews exist that layout returns at once.
void QVDocumentTitleView::setFrame(const Rect& frame) {
  QVView::setFrame(frame);
  layoutAllSubviews();
}

void QVDocumentTitleView::installAllSubviews() {
  // A second pass would build another set of controls over the first.
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  const double w = bounds().size.width;
  const double y = (bounds().size.height - kGroupHeight) / 2;
  // The frames given here are provisional: the layout at the end of this method replaces them once
  // both groups are filled.
  left_super_ = platform::make<QVBaseView>(Rect(0, y, 188, kGroupHeight), this);
  right_super_ = platform::make<QVBaseView>(Rect(w - 28, y, 28, kGroupHeight), this);
  doc_tool_super_ = platform::make<QVBaseView>(Rect(192, y, 1424, kGroupHeight), this);
  lod_tool_super_ = platform::make<QVBaseView>(Rect(192, y, 1424, kGroupHeight), this);
  installDocItemsSubviews();
  installLodItemsSubviews();
  layoutAllSubviews();
}

// The second picture serves the pressed, on and disabled looks alike. The action is a method name
// passed as text, so renaming a handler means changing its string here too.
QVBaseButton* QVDocumentTitleView::imageButton(const Rect& frame, QVBaseView* container, const QString& normal,
                                               const QString& other, const char* action) {
  auto* button = platform::make<QVBaseButton>(frame, container);
  button->setImagePosition(1);
  button->setImageNormal(picture(normal));
  const QVImageDataRef second = picture(other);
  button->setImagePress(second);
  button->setImageStateOn(second);
  button->setImageDisable(second);
  button->setTarget(this);
  button->setAction(action);
  return button;
}

void QVDocumentTitleView::installDocItemsSubviews() {
  doc_selector_ = popupButtonWithRect(Rect(0, 0, 188, 26));
  left_super_->addSubview(doc_selector_);
  left_list_.push_back(doc_selector_);
  full_screen_button_ = imageButton(Rect(0, 0, 25, 25), right_super_, QStringLiteral("Document-page-最大化@2x"),
                                    QStringLiteral("Document-page-最小化@2x"), "documentFullScreenDidPress");
  full_screen_button_->setIsImageScale(true);
  // Takes back the pressed and disabled pictures that imageButton has just set, which leaves the
  // second picture to the on state.
  full_screen_button_->setImagePress(nullptr);
  full_screen_button_->setImageDisable(nullptr);
  right_list_.push_back(full_screen_button_);
  image_separ_view_ = toolItemSeparator();
  // Separators and pop-ups are made without a container and have to be added by hand, while
  // imageButton hands its container to the new button.
  doc_tool_super_->addSubview(image_separ_view_);
  prev_page_button_ = imageButton(Rect(0, 0, 16, 24), doc_tool_super_, QStringLiteral("Document-page-prev@2x"),
                                  QStringLiteral("Document-page-prevUp@2x"), "prevPageButtonDidPressed");
  doc_page_selector_ = popupButtonWithRect(Rect(0, 0, 80, 26));
  doc_tool_super_->addSubview(doc_page_selector_);
  next_page_button_ = imageButton(Rect(0, 0, 16, 24), doc_tool_super_, QStringLiteral("Document-page-next@2x"),
                                  QStringLiteral("Document-page-nextUp@2x"), "nextPageButtonDidPressed");
  doc_scale_selector_ = popupButtonWithRect(Rect(0, 0, 100, 26));
  doc_tool_super_->addSubview(doc_scale_selector_);
  // Without an annotation tool bar the separator leads the group.
  middoc_list_ = {image_separ_view_, prev_page_button_, doc_page_selector_, next_page_button_, doc_scale_selector_};
}

void QVDocumentTitleView::installLodItemsSubviews() {
  play_separ_view_ = toolItemSeparator();
  lod_tool_super_->addSubview(play_separ_view_);
  play_pause_button_ = imageButton(Rect(0, 0, 28, 28), lod_tool_super_, QStringLiteral("Document-lod-播放@2x"),
                                   QStringLiteral("Document-lod-播放-禁用@2x"), "playPauseButtonDidPressed");
  play_pause_button_->setIsImageScale(true);
  play_pause_button_->setTag(kPlayTag);
  play_stop_button_ = imageButton(Rect(0, 0, 28, 28), lod_tool_super_, QStringLiteral("Document-lod-停止@2x"),
                                  QStringLiteral("Document-lod-停止-禁用@2x"), "playStopButtonDidPressed");
  play_stop_button_->setIsImageScale(true);
  play_stop_button_->setTag(kStopTag);
  play_slider_view_ = platform::make<MyLodSliderView>(Rect(0, 0, 260, 28), lod_tool_super_);
  play_slider_view_->setDoubleValue(0.0);
  const QVBaseFontRef font = QVBaseFont::systemFontOfSize(15);
  platform::TextAttributes attributes;
  attributes.font = font->NSFont();
  // Measures a full-length time text in the label's own font, so the label can keep one width
  // while the digits change. The result is never below 142.
  const double widest = platform::AttributedString(QStringLiteral("88:88:88/88:88:88"), attributes).size().width();
  play_timer_label_ = platform::make<QVBaseLabel>(Rect(0, 0, std::max(widest, 142.0), 24), lod_tool_super_);
  play_timer_label_->setFont(font);
  play_timer_label_->setText(QStringLiteral("00:00:00/00:00:00"));
  play_timer_label_->setTextColor(platform::Color::colorWithDeviceRed(0.2, 0.2, 0.2, 1.0));
  play_timer_label_->setTextAlignment(0);
  midlod_list_ = {play_separ_view_, play_pause_button_, play_stop_button_, play_slider_view_, play_timer_label_};
}

QVPopUpButton* QVDocumentTitleView::popupButtonWithRect(const Rect& frame) {
  QVPopUpButton* popup = MyCommonView::popupButtonWithRect(frame);
  popup->cell()->setBordered(false);
  popup->setPreferredEdge(1);
  popup->cell()->setPullsDown(true);
  popup->cell()->setArrowPosition(0);
  popup->cell()->setAlignment(0);
  return popup;
}

platform::ImageView* QVDocumentTitleView::toolItemSeparator() {
  auto* separator = platform::make<platform::ImageView>(Rect(0, 0, 9, 28));
  separator->setImageScaling(0);
  // Without its picture the separator stays blank but still takes up its 9 points in the layout.
  if (const QVImageDataRef image = picture(QStringLiteral("i.doc.toolbar.sep"))) separator->setImage(image->imageData);
  return separator;
}

// Adds a gap after each view, the last one included. The document group without a tool bar gives 9
// + 16 + 80 + 16 + 100 = 221, plus 5 gaps of 4, so 241. Hidden views count as well, so a view that
// should take no room must leave the list.
double QVDocumentTitleView::getItemsWidthWithLineSpace(const std::vector<platform::View*>& views) {
  double width = 0.0;
  for (const platform::View* view : views) width += view->frame().size.width + getToolBarLineSpace();
  return width;
}

// The button's 25 points and one gap make 29; before the button exists just the gap remains.
double QVDocumentTitleView::getRightItemsWidthWithLineSpace() const {
  return (full_screen_button_ != nullptr ? full_screen_button_->frame().size.width : 0.0) + 4.0;
}

void QVDocumentTitleView::layoutAllSubviews() {
  if (left_super_ == nullptr) return;
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  const double l = getToolBarLeftSpace();
  const double s = getToolBarLineSpace();
  const double doc_width = getMidDocItemsWidthWithLineSpace();
  // What is left for the document pop-up after the document group, the right group and both
  // margins. A bar 1000 wide with a document group of 241 leaves 1000 - 241 - 29 - 20 = 710, which
  // the clamp below cuts to 300.
  const double available = w - doc_width - getRightItemsWidthWithLineSpace() - 2 * l;
  const double left_width = std::clamp(available, 180.0, 300.0);
  const double y = (h - kGroupHeight) / 2;
  left_super_->setFrame(Rect(l, y, left_width, kGroupHeight));
  // Too narrow for every item: the right group follows the document group, past the edge.
  const double right_x = std::trunc(available - left_width) >= 0 ? w - 28 - l : l + left_width + s + doc_width + s;
  // At width 460 just 170 is available, the pop-up keeps its minimum of 180, and the right group
  // starts at 10 + 180 + 4 + 241 + 4 = 439 and ends at 467. Truncation forgives a shortfall of
  // less than one point, so a fractional width does not push the group off its margin.
  right_super_->setFrame(Rect(right_x, y, 28, kGroupHeight));
  // Spans from one gap after the pop-up to one gap before the right group: for the bar 1000 wide,
  // x is 314 and the width 962 - 4 - 310 = 648.
  const Rect middle(l + left_width + s, y, right_x - s - (l + left_width), kGroupHeight);
  doc_tool_super_->setFrame(middle);
  lod_tool_super_->setFrame(middle);
  layoutDocItemsSubviews();
  layoutLodItemsSubviews();
}

void QVDocumentTitleView::layoutDocItemsSubviews() {
  const Rect left = left_super_->frame();
  doc_selector_->setFrame(Rect(0, (left.size.height - 26) / 2, left.size.width, 26));
  const Rect right = right_super_->frame();
  full_screen_button_->setFrame(Rect(right.size.width - 25, (right.size.height - 25) / 2, 25, 25));
  const double group_h = doc_tool_super_->frame().size.height;
  // Places the views by list order and keeps their sizes. Without a tool bar they start at 0, 13,
  // 33, 117 and 137.
  double x = 0;
  for (platform::View* view : middoc_list_) {
    const platform::Size size = view->frame().size;
    view->setFrame(Rect(x, (group_h - size.height) / 2, size.width, size.height));
    x += size.width + getToolBarLineSpace();
  }
}

void QVDocumentTitleView::layoutLodItemsSubviews() {
  const Rect group = lod_tool_super_->frame();
  double others = 0;
  for (const platform::View* view : midlod_list_) {
    if (view != play_slider_view_) others += view->frame().size.width;
  }
  // The slider is the one item that gives way. With a label 142 wide the others take 207 and the
  // gaps 20, so a group of 648 leaves 421 and the slider gets its full 260, a group of 400 leaves
  // it 173, and below 227 it shrinks to 0.
  const double room = group.size.width - others - getToolBarLineSpace() * static_cast<double>(midlod_list_.size());
  const Rect slider = play_slider_view_->frame();
  play_slider_view_->setFrame(Rect(slider.origin, platform::Size(std::max(0.0, std::min(room, 260.0)), slider.size.height)));
  double x = 0;
  for (platform::View* view : midlod_list_) {
    const platform::Size size = view->frame().size;
    double y = (group.size.height - size.height) / 2;
    // The slider is centred like the others and then moved by half of its knob space, less half a
    // point.
    if (view == play_slider_view_) y = y - play_slider_view_->knobBottomFixSpace() / 2 + 0.5;
    view->setFrame(Rect(x, y, size.width, size.height));
    x += size.width + getToolBarLineSpace();
  }
}

void QVDocumentTitleView::setAnnoToolbar(platform::View* toolbar) {
  // The list holds plain pointers and later updates handle just the current tool bar, so the old
  // one has to be taken out before it is replaced.
  if (!anno_toolbar_.isNull()) {
    middoc_list_.erase(std::remove(middoc_list_.begin(), middoc_list_.end(), anno_toolbar_.data()), middoc_list_.end());
  }
  anno_toolbar_ = toolbar;
  if (toolbar != nullptr) {
    doc_tool_super_->addSubview(toolbar);
    toolbar->setHidden(true);
  }
  updateCurrentDocToolBarShowState();
}

// Membership and visibility change together, because the width sum and the layout go by the list
// alone. Repeating a call changes nothing: a view already listed is not inserted twice, and one
// that is absent is not erased. The caller has to run the layout afterwards.
void QVDocumentTitleView::showInDocGroup(platform::View* view, bool shown) {
  if (view == nullptr) return;
  const auto at = std::find(middoc_list_.begin(), middoc_list_.end(), view);
  if (shown && at == middoc_list_.end()) middoc_list_.insert(middoc_list_.begin(), view);
  if (!shown && at != middoc_list_.end()) middoc_list_.erase(at);
  view->setHidden(!shown);
}
