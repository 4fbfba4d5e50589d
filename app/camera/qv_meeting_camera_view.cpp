/*
 * Runs the video settings panel: a preview above three pop-ups for camera, size and frame rate.
 * The choices live in the user defaults, where each is saved as soon as it is made; the preview
 * code reads them back from there, so a value must be saved before the preview is restarted.
 * Frames arrive in previewOutput, pass the pacing gate, are scaled to the saved size and then
 * shown on the main thread. The values found at opening are remembered, so that Enter has only to
 * close the window while Cancel writes them back.
 */
#include "app/camera/qv_meeting_camera_view.h"

#include <algorithm>
#include <cmath>

#include "app/camera/my_camera_gl_view.h"
#include "app/camera/qv_frame_gate.h"
#include "app/camera/yw_camera_engine.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/phonenumbers/qv_call_number_utility.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/resources/image_source.h"
#include "app/viewkit/resources/image_tool.h"
#include "app/viewkit/resources/my_common_view.h"

using platform::Rect;
using platform::Size;

namespace {

constexpr char kUniqueKey[] = "save.video.uniqueName";
constexpr char kWidthKey[] = "save.video.width";
constexpr char kHeightKey[] = "save.video.height";
constexpr char kFpsKey[] = "save.video.fps";

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
QString saved(const char* key) { return defaults().stringForKey(QString::fromLatin1(key)); }
int savedInt(const char* key) { return QVIntValue(defaults().objectForKey(QString::fromLatin1(key))); }
// Numbers go through here as decimal text too, which lets Cancel compare and restore all four
// settings as strings.
void save(const char* key, const QString& value) {
  defaults().setObject(value, QString::fromLatin1(key));
  defaults().synchronize();
}
void saveInt(const char* key, int value) { save(key, QString::number(value)); }

// Gives a null string when the info is not a map or the entry is not a string; callers test isNull
// to tell a missing name from a present one.
QString infoText(const QVariant& info, const char* key) {
  if (info.typeId() != QMetaType::QVariantMap) return {};
  const QVariant v = info.toMap().value(QString::fromLatin1(key));
  return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// The text must match kPixelSizeTitles exactly, since pop-up items are selected by title: 640 and
// 480 give "640*480".
QString sizeTitle(int w, int h) { return QString::asprintf("%d*%d", w, h); }

YWCameraEngine* engine() { return YWCameraEngine::sharedInstance(); }

// The order is tied to the sizes listed in initAllVariable, which are paired with these titles by
// index.
const QStringList kPixelSizeTitles = {"320*240", "352*288", "640*480", "1280*720", "1920*1080",
                                      QString::fromUtf8(QVMeetingCameraView::kCameraOff)};
const QStringList kRateTitles = {"1", "5", "10", "15", "25"};

}  // namespace

QVMeetingCameraView::~QVMeetingCameraView() {
  // Notifications are cut off first, so that no pop-up event reaches a panel that is being taken
  // down.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  closeCameraPreviewLayer();
  // Whatever stopped the preview, the engine no longer calls this panel once this returns.
  engine()->clearPreviewDelegate(this);
}

void QVMeetingCameraView::initWithFrame(const Rect& frame) {
  QVMeetingBaseView::initWithFrame(frame);
  initAllVariable();
  isCallWindowClose = false;
  // Set before the subviews are installed, because installWorkSubviews decides by it which kind of
  // preview view to make.
  openGLMode = false;
  setPanelLayerBackground();
  installAllSubviews();
  platform::NotificationCenter::defaultCenter().addObserver(
      this, &QVMeetingCameraView::popUpButtonWillPopUp, QString::fromLatin1(platform::kPopUpButtonWillPopUpNotification));
  // Comes last: filling the pop-ups may have replaced the saved camera or size, and the preview
  // starts from the saved values.
  resetCameraPreviewLayer();
}

void QVMeetingCameraView::initAllVariable() {
  QVMeetingBaseView::initAllVariable();
  // One size for each title, in the same order. A title added to the list needs its size here, or
  // the loop reads past the array; the camera-off title is paired with the default Size().
  const Size sizes[] = {Size(320, 240), Size(352, 288), Size(640, 480), Size(1280, 720), Size(1920, 1080), Size()};
  for (qsizetype i = 0; i < kPixelSizeTitles.size(); ++i) mapPixelSizeInfos.insert(kPixelSizeTitles[i], sizes[i]);
}

void QVMeetingCameraView::installAllSubviews() {
  // Keeps a second call from building the subviews twice.
  if (isInit()) return;
  QVMeetingBaseView::installAllSubviews();
  installWorkSubviews();
  layoutAllSubviews();
}

void QVMeetingCameraView::layoutAllSubviews() {
  QVMeetingBaseView::layoutAllSubviews();
  layoutWorkSubviews();
}

void QVMeetingCameraView::installWorkSubviews() {
  QVBaseView* content = containerView();
  const double W = content->bounds().size.width;
  // A 4:3 height for the full width: 460 wide gives 345.
  const double V = std::floor(W / 320 * 240);
  videoContainer_ = platform::make<QVBaseView>(Rect(0, 0, W, V), content);
  videoContainer_->setIsDrawFill(false);
  videoContainer_->setIsDrawStroke(false);
  if (openGLMode) {
    videoView_ = platform::make<MyCameraGLView>(Rect(0, 0, W, V), videoContainer_);
    videoView_->setEmptyImage(videoSetCameraImage());
  } else {
    videoView2_ = platform::make<platform::ImageView>(Rect(0, 0, W, V), videoContainer_);
    videoView2_->setImageScaling(3);  // proportionally up or down
    videoView2_->setWantsLayer(true);
    videoView2_->layer()->setBackgroundColor(Qt::black);
    videoView2_->setImage(videoSetCameraImage());
  }
  // Labels and pop-ups are all made at y 0; layoutWorkSubviews gives them their rows.
  auto label = [&](const char* text) {
    QVBaseLabel* l = MyCommonView::stringLabelWithRect(Rect(0, 0, 170, 24), QString::fromUtf8(text));
    content->addSubview(l);
    return l;
  };
  // The three pop-ups share one action, which tells them apart by its sender.
  auto popup = [&] {
    QVPopUpButton* p = MyCommonView::popupButtonWithRect(Rect(170, 0, W - 170, 24));
    content->addSubview(p);
    p->setTarget(this);
    p->setAction("popUpButtonDidPopUpOver");
    return p;
  };
  labelCamera_ = label("视频选择：");
  labelPixelSize_ = label("视频分辩率：");
  labelSampleRate_ = label("视频帧率：");
  popupCamera_ = popup();
  popupPixelSize_ = popup();
  popupSampleRate_ = popup();
  // Fills all three pop-ups, so it has to follow the creation of the last one.
  updateCurrentCameraInfo();
  layoutWorkSubviews();
}

void QVMeetingCameraView::layoutWorkSubviews() {
  if (videoContainer_ == nullptr) return;  // the base's own first layout
  const Size area = containerView()->bounds().size;
  // The preview is 4:3 across the width; in a window made lower for a small screen it gives up
  // height, so that the three rows below it stay whole.
  const double W = area.width, H = area.height, V = std::max(0.0, std::min(std::floor(W / 320 * 240), H - kRowsHeight));
  // The y axis points up, so H - V puts the preview at the top edge and leaves the space below it
  // to the rows.
  videoContainer_->setFrame(Rect(0, H - V, W, V));
  if (videoView_ != nullptr) videoView_->setFrame(Rect(0, 0, W, V));
  if (videoView2_ != nullptr) videoView2_->setFrame(Rect(0, 0, W, V));
  const std::pair<QVBaseLabel*, QVPopUpButton*> rows[] = {
      {labelCamera_, popupCamera_}, {labelPixelSize_, popupPixelSize_}, {labelSampleRate_, popupSampleRate_}};
  for (int i = 0; i < 3; ++i) {
    // Rows go downwards in steps of 48. With 200 left below the preview they lie at y 146, 98 and
    // 50.
    const double y = H - V - 54 - 48 * i;
    rows[i].first->setFrame(Rect(0, y, 170, 24));
    rows[i].second->setFrame(Rect(170, y, W - 170, 24));
  }
}

void QVMeetingCameraView::viewDidHide() {
  QVMeetingBaseView::viewDidHide();
  // A hidden panel needs no frames; viewDidUnhide starts the preview again from the saved
  // settings.
  closeCameraPreviewLayer();
}

void QVMeetingCameraView::viewDidUnhide() {
  QVMeetingBaseView::viewDidUnhide();
  resetCameraPreviewLayer();
}

// ---- The model and the pop-ups --------------------------------------------------------------

void QVMeetingCameraView::updateCurrentCameraInfo(const QVariant&) {
  // The order matters: the list comes first because the pop-ups are filled from it, and the camera
  // comes before the size because it may save another camera, whose largest size then limits the
  // sizes offered. The old values are noted last, when defaults have been filled in.
  currentCameraList = engine()->getCurrentCameraInfos();
  currentCameraInfos.clear();
  for (const QVariant& info : currentCameraList) {
    const QString name = infoText(info, "localizedName");
    if (!name.isNull()) currentCameraInfos.insert(name, info.toMap());
  }
  updatePopupCameraCurrentCameraInfo();
  updatePopupPixelSizeCurrentCameraInfo();
  updatePopupSampleRateCurrentCameraInfo();
  checkOldSaveCameraConfigInfos();
}

void QVMeetingCameraView::updatePopupCameraCurrentCameraInfo(const QVariant&) {
  // Finds the item to select by the saved unique name, not by the title shown to the user.
  QString unique = saved(kUniqueKey);
  popupCamera_->removeAllItems();
  QString chosen;
  for (const QVariant& info : currentCameraList) {
    const QString name = infoText(info, "localizedName");
    const QString id = infoText(info, "uniqueName");
    if (!name.isNull()) popupCamera_->addItemWithTitle(name);
    if (!unique.isEmpty() && id == unique) chosen = name;
    // With no camera saved, the first one that has a unique name is saved and chosen. Setting
    // unique here keeps the later ones from replacing it.
    if (unique.isEmpty() && !id.isEmpty()) {
      save(kUniqueKey, id);
      unique = id;
      chosen = name;
    }
  }
  if (chosen.isNull() && !currentCameraList.isEmpty()) {
    // The saved camera is gone: the first one takes its place.
    save(kUniqueKey, infoText(currentCameraList.first(), "uniqueName"));
    chosen = infoText(currentCameraList.first(), "localizedName");
    // Follows the save above, as the restart reads the camera from the defaults.
    resetCameraPreviewLayer();
  }
  if (!chosen.isNull()) popupCamera_->selectItemWithTitle(chosen);
  // An empty pop-up says nothing: with no camera it says so and takes no choice.
  if (currentCameraList.isEmpty()) popupCamera_->addItemWithTitle(QString::fromUtf8(kNoCamera));
  // Turned back on as soon as a later refresh finds a camera.
  popupCamera_->setEnabled(!currentCameraList.isEmpty());
}

// Starts from all titles and removes those beyond the camera's largest size; 320*240 and the
// camera-off title are never removed. A camera that reaches 1280 x 720 loses just 1920*1080.
QStringList QVMeetingCameraView::getPopupPixelSizeList(const QString& uniqueName) {
  QStringList list = kPixelSizeTitles;
  const Size max = engine()->getMaxCameraPixelSize(uniqueName);
  const double mw = max.width, mh = max.height;
  if (mw < 352 || mh < 288) list.removeAll("352*288");
  if (mw < 640 && mh < 480) list.removeAll("640*480");
  if (mw < 1280 || mh < 720) list.removeAll("1280*720");
  if (mw < 1920 || mh < 1080) list.removeAll("1920*1080");
  return list;
}

void QVMeetingCameraView::updatePopupPixelSizeCurrentCameraInfo(const QVariant&) {
  const int w = savedInt(kWidthKey), h = savedInt(kHeightKey);
  popupPixelSize_->removeAllItems();
  popupPixelSize_->addItemsWithTitles(getPopupPixelSizeList(saved(kUniqueKey)));
  if (w != 0 && h != 0) {
    popupPixelSize_->selectItemWithTitle(sizeTitle(w, h));
    // No selected item means that the saved size is not among those offered for this camera. Index
    // 0 is then 320*240, which getPopupPixelSizeList keeps in every list.
    if (popupPixelSize_->selectedItem() == nullptr && popupPixelSize_->numberOfItems() > 0) {
      // The saved size is not offered: the first one, as if chosen.
      popupPixelSize_->selectItemAtIndex(0);
      // The handler is called directly so that the replacement goes through the same checks and
      // saves as a user's choice; the preview is restarted after that, with the size now saved.
      popUpButtonDidPopUpOver(QVariant::fromValue<QObject*>(popupPixelSize_));
      resetCameraPreviewLayer();
    }
  } else {
    // A saved width or height of 0 stands for the camera being off.
    popupPixelSize_->selectItemWithTitle(QString::fromUtf8(kCameraOff));
  }
}

void QVMeetingCameraView::updatePopupSampleRateCurrentCameraInfo(const QVariant&) {
  const int fps = savedInt(kFpsKey);
  popupSampleRate_->removeAllItems();
  popupSampleRate_->addItemsWithTitles(kRateTitles);
  if (fps != 0) {
    popupSampleRate_->selectItemWithTitle(QString::number(fps));
  } else {
    // With no rate saved, 15 is both shown and stored, so the pop-up and the stored setting agree
    // from the start.
    popupSampleRate_->selectItemWithTitle("15");
    save(kFpsKey, "15");
  }
}

// Each value is taken once, while its member is still null. This runs again whenever the camera
// pop-up opens, and by then the defaults may hold new choices that must not replace the values
// Cancel returns to. A value that is still null is tried again next time.
void QVMeetingCameraView::checkOldSaveCameraConfigInfos() {
  if (oldSaveVideoFps.isNull()) oldSaveVideoFps = saved(kFpsKey);
  if (oldSaveVideoWidth.isNull()) oldSaveVideoWidth = saved(kWidthKey);
  if (oldSaveVideoHeight.isNull()) oldSaveVideoHeight = saved(kHeightKey);
  if (oldSaveVideoUniqueName.isNull()) oldSaveVideoUniqueName = saved(kUniqueKey);
}

QString QVMeetingCameraView::currentCameraUniqueName() {
  defaults().synchronize();
  return saved(kUniqueKey);
}

void QVMeetingCameraView::popUpButtonWillPopUp(const platform::Notification& n) {
  // Opening the camera pop-up first looks for cameras anew, so the menu shows those present now.
  // Opening the size pop-up notes the current title, the one to return to if the new choice turns
  // out too large.
  QObject* sender = n.object.value<QObject*>();
  if (sender == popupCamera_) {
    updateCurrentCameraInfo();
  } else if (sender == popupPixelSize_) {
    prevSavePixelSize = popupPixelSize_->titleOfSelectedItem();
  }
}

void QVMeetingCameraView::popUpButtonDidPopUpOver(const QVariant& sender) {
  auto* popup = qobject_cast<QVPopUpButton*>(sender.value<QObject*>());
  if (popup == nullptr) return;
  platform::MenuItem* selected = popup->selectedItem();
  // Moves the check mark: state 1 for the selected item and 0 for the others.
  for (platform::MenuItem* item : popup->itemArray()) item->setState(item == selected ? 1 : 0);
  const QString title = popup->titleOfSelectedItem();
  if (selected == nullptr || title.isNull()) return;
  if (popup == popupCamera_) {
    if (currentCameraList.isEmpty()) return;  // only the "no camera" line
    const QString unique = currentCameraInfos.value(title).value("uniqueName").toString();
    // Choosing the same camera again leaves the running preview alone.
    if (unique != saved(kUniqueKey)) {
      save(kUniqueKey, unique);
      resetCameraPreviewLayer();
    }
    // The new camera may offer other sizes, so the list is rebuilt and a size it lacks is
    // replaced.
    updatePopupPixelSizeCurrentCameraInfo();
  } else if (popup == popupSampleRate_) {
    // Saving is enough here: previewOutput reads the rate again for each frame.
    saveInt(kFpsKey, QVIntValue(title));
  } else if (popup == popupPixelSize_) {
    choosePixelSize(title);
  }
}

void QVMeetingCameraView::choosePixelSize(const QString& title) {
  // From here on the checked size counts, which may differ from the one the title stands for. The
  // preview is not restarted, because previewOutput scales each frame to whatever size is saved.
  const Size size = checkSelectPixelSizeIsCanUsed(mapPixelSizeInfos.value(title));
  const int w = int(size.width), h = int(size.height);
  if (w != 0 && h != 0) {
    saveInt("old.nozero.video.width", w);
    saveInt("old.nozero.video.height", h);
  } else {
    // The old.nozero keys keep the last size the camera was on with.
    if (const int ow = savedInt(kWidthKey); ow != 0) saveInt("old.nozero.video.width", ow);
    // These copies must be made before the saved size is overwritten below. Going from 640*480 to
    // off keeps 640 and 480 under the old.nozero keys and stores 0 and 0 as the current size.
    if (const int oh = savedInt(kHeightKey); oh != 0) saveInt("old.nozero.video.height", oh);
  }
  saveInt(kWidthKey, w);
  saveInt(kHeightKey, h);
  // Selects again by the size actually saved, so that the pop-up does not go on showing a refused
  // one.
  popupPixelSize_->selectItemWithTitle(w != 0 && h != 0 ? sizeTitle(w, h) : QString::fromUtf8(kCameraOff));
  // The noted title served this one choice; the next opening of the pop-up notes a new one.
  prevSavePixelSize = QString();
}

// Returns the size if both sides are within the configured limits, otherwise warns and returns the
// fallback. With limits of 1280 and 720, picking 1920*1080 after 640*480 shows the warning and
// gives 640 x 480; with no title noted it gives 320 x 240.
Size QVMeetingCameraView::checkSelectPixelSizeIsCanUsed(const Size& size) {
  Size fallback(320, 240);
  if (!prevSavePixelSize.isNull() && mapPixelSizeInfos.contains(prevSavePixelSize))
    fallback = mapPixelSizeInfos.value(prevSavePixelSize);
  const int maxW = savedInt("ExtraInitParam.videoMaxWidth"), maxH = savedInt("ExtraInitParam.videoMaxHeight");
  if (size.width <= maxW && size.height <= maxH) return size;
  QVCallNumberUtility::showDismissWarningView(QString::fromUtf8(kTooLarge), titleContainer());
  return fallback;
}

// ---- The preview -------------------------------------------------------------------------------

void QVMeetingCameraView::resetCameraPreviewLayer() {
  // Serves both to start and to change the preview: a running one is reset, a stopped one started,
  // with the camera and size taken from the defaults. The delegate is put back after either call.
  YWCameraEngine* e = engine();
  const QString camera = currentCameraUniqueName();
  const int w = savedInt(kWidthKey), h = savedInt(kHeightKey);
  // No frame reaches the panel while the engine restarts.
  e->setPreviewDelegate(nullptr);
  if ((e->myStatus() & YWCameraEngine::kStatusPreview) != 0)
    e->resetCameraPreview(camera, w, h, 15);
  else
    e->startCameraPreview(camera, w, h, 15);
  e->setPreviewDelegate(this);
}

void QVMeetingCameraView::startCameraPreviewLayer() {
  YWCameraEngine* e = engine();
  // Unlike resetCameraPreviewLayer, this leaves a running preview as it is.
  if ((e->myStatus() & YWCameraEngine::kStatusPreview) != 0) return;
  e->startCameraPreview(currentCameraUniqueName(), savedInt(kWidthKey), savedInt(kHeightKey), 15);
  e->setPreviewDelegate(this);
}

void QVMeetingCameraView::closeCameraPreviewLayer() {
  // Can be called repeatedly: the engine is stopped only if its preview is running, while the
  // still picture is put back in any case. The delegate goes first, so that no frame is handed
  // over during the stop and replaces that picture.
  YWCameraEngine* e = engine();
  if ((e->myStatus() & YWCameraEngine::kStatusPreview) != 0) {
    e->setPreviewDelegate(nullptr);
    e->stopCameraPreview();
  }
  if (openGLMode) {
    if (videoView_ != nullptr) videoView_->setPixelBuffer(nullptr);
  } else if (videoView2_ != nullptr) {
    videoView2_->setImage(videoSetCameraImage());
  }
}

void QVMeetingCameraView::previewOutput(YWCameraEngine*, const platform::SampleBufferRef& sample) {
  // The settings are read for each frame, so a new size or rate applies from the next one without
  // a restart.
  const int w = savedInt(kWidthKey), h = savedInt(kHeightKey);
  int fps = savedInt(kFpsKey);
  if (fps <= 0) fps = 15;
  // The calls queued below may run after the panel is gone; the QPointer, tested on the main
  // thread, turns them into nothing then.
  QPointer<QVMeetingCameraView> self(this);
  if (w == 0 || h == 0) {
    // Camera off: the picture for four frames, then nothing until it is on again.
    if (closeSendCount_ > 3) return;
    // The count goes from 0 to 4, and the test above stops the fifth frame and those after it.
    ++closeSendCount_;
    if (openGLMode) {
      if (videoView_ != nullptr) videoView_->setPixelBuffer(nullptr);
      return;
    }
    QVDispatchThreadHelp::callInMainThread([self] {
      if (self) self->showPicture(self->videoSetCameraImage());
    });
    return;
  }
  // Counting starts afresh, so that the next switch to off shows the still picture again.
  closeSendCount_ = 0;
  // The gate comes before the scaling, so a dropped frame costs almost nothing. A rate of 25 gives
  // an interval of 40000000 ns; fps is at least 1 here, which keeps the division valid.
  if (!QVFrameGatePasses(&timePrev_, uint64_t(platform::Clock::steadyNs()), 1000000000ULL / uint64_t(fps))) return;
  if (!sample || !sample->imageBuffer) return;
  platform::SampleBufferRef resized;
  QVImageTool::pixelImageCreateResizedSampleBuffer(sample->imageBuffer, QSizeF(w, h), &resized);
  // A frame that could not be scaled is skipped and the last picture stays.
  if (!resized || !resized->imageBuffer) return;
  if (openGLMode) {
    // setPixelBuffer moves to the main thread by itself, so no hop is needed in this mode.
    if (videoView_ != nullptr) videoView_->setPixelBuffer(resized->imageBuffer);
    return;
  }
  // The lambda holds its own reference to the scaled buffer, since the sample is good for the
  // length of this call only.
  platform::PixelBufferRef picture = resized->imageBuffer;
  QVDispatchThreadHelp::callInMainThread([self, picture] {
    if (self) self->showPicture(QVImageTool::nsimageFromPixelBuffer(picture));
  });
}

void QVMeetingCameraView::showPicture(const platform::ImageRef& image) {
  // In OpenGL mode there is no image view, and nothing is shown or counted.
  if (videoView2_ == nullptr) return;
  videoView2_->setImage(image);
  ++previewPictures_;
}

platform::ImageRef QVMeetingCameraView::videoSetCameraImage() const {
  // Tries the first cell of the image source, then falls back to the image of the same name when
  // the source or its cell yields nothing.
  QVImageSourceRef source = QVImageSource::sourceWithPath(QString(), QStringLiteral("picCameraSetView"), 306.0, false);
  if (source) {
    if (QVImageDataRef cell = source->imageDataWithIndex(0); cell && cell->imageData) return cell->imageData;
  }
  return platform::Image::imageNamed(QStringLiteral("picCameraSetView"));
}

// ---- Enter and Cancel ----------------------------------------------------------------------------

void QVMeetingCameraView::enterButtonDidPressed(const QVariant&) {
  // Nothing is saved here, since each choice was stored when it was made. The flag is set before
  // the window closes, because the closing controller reads it and would otherwise run Cancel and
  // undo the choices.
  closeCameraPreviewLayer();
  if (!isCallWindowClose) {
    isCallWindowClose = true;
    closePanelWindow();
  }
}

void QVMeetingCameraView::cancelButtonDidPressed(const QVariant&) {
  // Writes back the values noted at opening, skipping those never noted and those that have not
  // changed.
  if (!oldSaveVideoFps.isNull() && oldSaveVideoFps != saved(kFpsKey)) save(kFpsKey, oldSaveVideoFps);
  if (!oldSaveVideoWidth.isNull() && oldSaveVideoWidth != saved(kWidthKey)) {
    save(kWidthKey, oldSaveVideoWidth);
    // A restored 0 means that the camera was off, and it must not replace the last size in use.
    if (const int w = QVIntValue(oldSaveVideoWidth); w != 0) saveInt("old.nozero.video.width", w);
  }
  if (!oldSaveVideoHeight.isNull() && oldSaveVideoHeight != saved(kHeightKey)) {
    save(kHeightKey, oldSaveVideoHeight);
    if (const int h = QVIntValue(oldSaveVideoHeight); h != 0) saveInt("old.nozero.video.height", h);
  }
  if (!oldSaveVideoUniqueName.isNull() && oldSaveVideoUniqueName != currentCameraUniqueName()) {
    // Saved before the capture is looked at, because the restart below reads the camera from the
    // defaults.
    save(kUniqueKey, oldSaveVideoUniqueName);
    if ((engine()->myStatus() & YWCameraEngine::kStatusCapture) != 0) {
      // The meeting's capture goes back to the restored camera.
      resetCameraPreviewLayer();
      closeCameraPreviewLayer();
    }
  }
  // When the window's close button led here the flag is already set, so the settings are restored
  // without a second close. From the Cancel button it is set first, which keeps the closing window
  // from running Cancel again.
  if (!isCallWindowClose) {
    isCallWindowClose = true;
    closePanelWindow();
  }
}
