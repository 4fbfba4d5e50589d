// QVMeetingMultiMediaView: the meeting window's centre area: a 44-point head strip with the
// document title bar, and below it the container of three pages of which one shows: the document
// page, the received-share page and the media page. The show mode (kept by the title manager)
// says which: a received share (bits 4, 8) before a media item (16, 32) before the document (1,
// 2); the title bar shows no group while bit 4 is set, the media group for bits 16 (controls off)
// and 32 (on), else the document group. The area changes the bits on the coordinator's share and
// media notifications, the document list's selections and the presenter role, turns the arrow
// keys into page steps and Escape into leaving the full-screen view. The share and media pages
// come from page factories, which the program's start installs (app/startup/docpanel_wiring.cpp);
// without one the page is a plain grey QVMultiMediaBase.
// Main thread.
#pragma once

#include <QtCore/QPointer>

#include <functional>

#include "app/chatwidgets/qv_pen_select_view.h"
#include "app/docpanel/qv_document_title_view.h"
#include "app/documents/qv_multi_media_document.h"
#include "app/records/yw_liveod_item.h"
#include "app/viewkit/views/base_view.h"

class QVMeetingMultiMediaView : public QVView {
  Q_OBJECT
 public:
  static constexpr double kHeadHeight = 44;
  static constexpr char kExitFullScreenNotification[] = "meetingView_exitFullScreenButtonDidPress";
  using PageFactory = std::function<platform::View*(const platform::Rect& frame, platform::View* container)>;
  // The makers of the received-share and the media pages; a bare QVMultiMediaBase when unset.
  static void setSharePageFactory(PageFactory factory);
  static void setMediaPageFactory(PageFactory factory);
  // Whether the multimedia region is the meeting window's full-screen view (for Escape).
  static void setRegionFullScreenQuery(std::function<bool()> query);

  ~QVMeetingMultiMediaView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void setFrame(const platform::Rect& frame) override;
  bool acceptsFirstResponder() const override { return true; }
  void keyDown(const platform::Event* e) override;

  int64_t viewShowMode() const;
  void setViewShowMode(int64_t mode);
  bool isShowDocumentMode() const { return (viewShowMode() & (1 | 2)) != 0; }
  bool isShowASStreamMode() const { return (viewShowMode() & (4 | 8)) != 0; }
  bool isShowLiveodItemMode() const { return (viewShowMode() & (16 | 32)) != 0; }
  void resetMultiMediaShowMode(int64_t mode);
  void resetMultiMediaTitleBarShowMode(int64_t unused);
  // Stores the mode and shows its page and title bar group.
  void applyShowMode(int64_t mode);
  void updateLodShowState(const QString& id, const YWLiveodItemPtr& item);
  void lodSelectorCellOfRoomDidCancelRoleLecturer();
  // The play controls' slider and time text of the item picked in the document menu.
  void showTimesOfPickedItem(const YWLiveodItemPtr& item);
  // The full-screen button's two looks.
  void setFullScreenLook(bool fullScreen);
  // The pen picker after a press on the annotation tool bar: shown for the pen, highlighter,
  // line, rectangle (line sizes) and text (font sizes) under the chosen tool; hidden for the
  // pointer, the eraser and a tool switched off; undo and clear leave it.
  void toolBarAnnoViewItemSelectState(QObject* itemView);
  void hidePenSelectView();

  QVBaseView* headContainer() const { return head_; }
  QVBaseView* multiContainer() const { return container_; }
  QVDocumentTitleView* doctitleView() const { return title_; }
  QVMultiMediaDocument* documentMedia() const { return document_; }
  platform::View* asstreamMedia() const { return share_; }
  platform::View* lodshareMedia() const { return media_; }
  QVPenSelectView* penSelectView() const { return pen_; }
  platform::View* recorderView() const { return recorder_.data(); }
  void setRecorderView(platform::View* strip) { recorder_ = strip; }

 private:
  void installNotification();
  void onLodEvent(const QVariantMap& info, bool start, bool playing, bool stop, bool failed);

  QVBaseView* head_ = nullptr;
  QVBaseView* head_line_ = nullptr;
  QVBaseView* container_ = nullptr;
  QVDocumentTitleView* title_ = nullptr;
  QVMultiMediaDocument* document_ = nullptr;
  platform::View* share_ = nullptr;
  platform::View* media_ = nullptr;
  QVPenSelectView* pen_ = nullptr;
  QPointer<platform::View> recorder_;
};
