// QVMeetingCameraView: the video settings panel, "视频设置": a live preview over three pop-ups,
// the camera, the resolution ("关闭摄像头" is 0 x 0, camera off) and the frame rate. It keeps no
// settings of its own: every choice is written to the user defaults at once (the engine and the
// pacer read them per frame); a resolution above the meeting's maximum is refused with a
// warning. Cancel writes back the values the first refresh found; Enter keeps the choices.
// Threads: everything on the main thread but previewOutput, which the camera engine calls on its
// capture queue; it reads only the defaults and its own pacing fields, and hands the picture
// to the main thread holding the panel weakly. The panel unregisters itself as the engine's
// preview delegate when it goes, so no frame reaches a freed panel.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <atomic>

#include "app/camera/qv_camera_preview_delegate.h"
#include "app/panelbase/qv_meeting_base_view.h"
#include "app/platform/appkit/image_view.h"
#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/controls/qv_pop_up_button.h"

class MyCameraGLView;

class QVMeetingCameraView : public QVMeetingBaseView, public QVCameraPreviewDelegate {
  Q_OBJECT
 public:
  static constexpr char kCameraOff[] = "关闭摄像头";
  // The camera pop-up's only line while the engine lists no camera.
  static constexpr char kNoCamera[] = "未找到摄像头";
  static constexpr char kTooLarge[] = "超出本次会议设置的最大分辨率";
  // What the three rows take below the preview: 30 to the first, rows 24 high and 24 apart.
  static constexpr double kRowsHeight = 150;

  ~QVMeetingCameraView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void initAllVariable() override;
  QString viewTitleString() const override { return QStringLiteral("视频设置"); }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void installWorkSubviews();
  void layoutWorkSubviews();
  void viewDidHide() override;
  void viewDidUnhide() override;

  // The model and the pop-ups; the argument is not read.
  Q_INVOKABLE void updateCurrentCameraInfo(const QVariant& unused = {});
  Q_INVOKABLE void updatePopupCameraCurrentCameraInfo(const QVariant& unused = {});
  Q_INVOKABLE void updatePopupPixelSizeCurrentCameraInfo(const QVariant& unused = {});
  Q_INVOKABLE void updatePopupSampleRateCurrentCameraInfo(const QVariant& unused = {});
  QStringList getPopupPixelSizeList(const QString& uniqueName);
  platform::Size checkSelectPixelSizeIsCanUsed(const platform::Size& size);
  void checkOldSaveCameraConfigInfos();
  QString currentCameraUniqueName();
  Q_INVOKABLE void popUpButtonDidPopUpOver(const QVariant& sender);
  Q_INVOKABLE void setOldSaveVideoUniqueName(const QString& name) { oldSaveVideoUniqueName = name; }

  // The preview.
  Q_INVOKABLE void resetCameraPreviewLayer();
  void startCameraPreviewLayer();
  Q_INVOKABLE void closeCameraPreviewLayer();
  void previewOutput(YWCameraEngine* engine, const platform::SampleBufferRef& sample) override;
  platform::ImageRef videoSetCameraImage() const;

  Q_INVOKABLE void enterButtonDidPressed(const QVariant& sender) override;
  Q_INVOKABLE void cancelButtonDidPressed(const QVariant& sender) override;

  bool openGLMode = false;
  bool isCallWindowClose = false;
  QString oldSaveVideoFps, oldSaveVideoWidth, oldSaveVideoHeight, oldSaveVideoUniqueName;
  QString prevSavePixelSize;
  QVariantList currentCameraList;
  QHash<QString, QVariantMap> currentCameraInfos;
  QHash<QString, platform::Size> mapPixelSizeInfos;

  QVBaseView* videoContainer() const { return videoContainer_; }
  platform::ImageView* videoView2() const { return videoView2_; }
  MyCameraGLView* videoView() const { return videoView_; }
  QVPopUpButton* popupCamera() const { return popupCamera_; }
  QVPopUpButton* popupPixelSize() const { return popupPixelSize_; }
  QVPopUpButton* popupSampleRate() const { return popupSampleRate_; }
  int previewPictures() const { return previewPictures_.load(); }  // shown so far (tests)

 private:
  void popUpButtonWillPopUp(const platform::Notification& n);
  void choosePixelSize(const QString& title);
  void showPicture(const platform::ImageRef& image);

  uint64_t timePrev_ = 0;        // capture queue only
  uint64_t closeSendCount_ = 0;  // capture queue only
  std::atomic<int> previewPictures_{0};
  QVBaseView* videoContainer_ = nullptr;
  platform::ImageView* videoView2_ = nullptr;
  MyCameraGLView* videoView_ = nullptr;
  QVBaseLabel* labelCamera_ = nullptr;
  QVBaseLabel* labelPixelSize_ = nullptr;
  QVBaseLabel* labelSampleRate_ = nullptr;
  QVPopUpButton* popupCamera_ = nullptr;
  QVPopUpButton* popupPixelSize_ = nullptr;
  QVPopUpButton* popupSampleRate_ = nullptr;
};
