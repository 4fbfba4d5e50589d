/*
 * Lists the cameras and keeps one capture session alive for as long as the preview or the capture
 * client wants it. A client's start call sets its status bit and builds a session if none exists;
 * clearing the last bit tears the session down. Building one resolves a camera, derives the
 * session size from that camera's listed formats, installs the frame callback and then runs it.
 * Frames go to the preview delegate and the sink under the same mutex that guards every change of
 * those two pointers.
 */
#include "app/camera/yw_camera_engine.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

#include "app/platform/foundation/dispatch_queue.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/util/value_conversions.h"

namespace {

// Made at first use and kept for the life of the process, so installing and removing the frame
// callback name the same queue.
platform::DispatchQueue::Ref captureQueue() {
  static const platform::DispatchQueue::Ref queue = platform::DispatchQueue::create(QStringLiteral("videoQueueEX"));
  return queue;
}

// Gives text such as {1280, 720}. cameraInfo stores sizes in this form and getMaxCameraPixelSize
// reads them back through parseSizeText, so the two formats must change together.
QString sizeText(const platform::Size& size) {
  return QStringLiteral("{%1, %2}").arg(size.width).arg(size.height);
}

bool parseSizeText(const QString& text, platform::Size* size) {
  static const QRegularExpression pattern(QStringLiteral("^\\{\\s*([-0-9.]+)\\s*,\\s*([-0-9.]+)\\s*\\}$"));
  const QRegularExpressionMatch m = pattern.match(text);
  // Without a match *size keeps its earlier value, so the result must be tested before the size is
  // used.
  if (!m.hasMatch()) return false;
  *size = platform::Size(m.captured(1).toDouble(), m.captured(2).toDouble());
  return true;
}

QVariantMap cameraInfo(const platform::CaptureDevice& device) {
  QVariantMap info;
  // Absent values are left out, as the nil-safe setter does.
  if (!device.modelID.isNull()) info.insert(QStringLiteral("modelName"), device.modelID);
  if (!device.uniqueID.isNull()) info.insert(QStringLiteral("uniqueName"), device.uniqueID);
  if (!device.localizedName.isNull()) info.insert(QStringLiteral("localizedName"), device.localizedName);
  QVariantMap sizes;
  // The key is the size cut to whole numbers, so formats of equal size share one entry. The map
  // sorts keys as text: 1280*720 comes before 1920*1080, and both before 640*480.
  for (const platform::Size& s : device.formatSizes)
    sizes.insert(QString::asprintf("%d*%d", int(s.width), int(s.height)), sizeText(s));
  info.insert(QStringLiteral("pixelSizeInfo"), sizes);
  return info;
}

}  // namespace

// Never deleted, so the raw pointers install() hands out stay valid until the process ends.
YWCameraEngine* YWCameraEngine::sharedInstance() {
  static YWCameraEngine* engine = new YWCameraEngine();
  return engine;
}

void YWCameraEngine::install() {
  meetingCollaborators().cameraEngine = sharedInstance();
  QVMeetingServices::setCameraEngine(sharedInstance());
}

// ---- Listing ------------------------------------------------------------------------------

QList<platform::CaptureDevice> YWCameraEngine::getVideoDevices() { return platform::CaptureBackend::current().devices(); }

uint64_t YWCameraEngine::numberOfCaptureDevices() { return uint64_t(getVideoDevices().size()); }

QList<YWCaptureDevice> YWCameraEngine::getCameraDeviceList() {
  // The application has no "facetime.name" text, so no camera is left out.
  QList<YWCaptureDevice> out;
  for (const platform::CaptureDevice& d : getVideoDevices()) out.append(YWCaptureDevice{d.uniqueID, d.localizedName});
  return out;
}

// The first camera in the backend's order, or a null string when there is none, which
// startCaptureVideo takes as nothing to start.
QString YWCameraEngine::defualtCameraUniqueIDName() {
  const QList<YWCaptureDevice> cameras = getCameraDeviceList();
  return cameras.isEmpty() ? QString() : cameras.first().uniqueID;
}

QString YWCameraEngine::currentCameraUniqueIDName() {
  platform::UserDefaults::standardUserDefaults().synchronize();
  return defualtCameraUniqueIDName();
}

QVariantList YWCameraEngine::getCurrentCameraInfos() {
  QVariantList out;
  for (const platform::CaptureDevice& d : getVideoDevices()) {
    const QVariantMap info = cameraInfo(d);
    // Built-in cameras go to the front of the list. Several of them end up in reverse order, since
    // each is put before the last.
    if (d.localizedName.contains(QStringLiteral("FaceTime")))
      out.prepend(info);
    else
      out.append(info);
  }
  return out;
}

platform::Size YWCameraEngine::getMaxCameraPixelSize(const QString& uniqueID) {
  platform::Size best;
  if (uniqueID.isEmpty()) return best;
  for (const QVariant& v : getCurrentCameraInfos()) {
    const QVariantMap info = v.toMap();
    if (info.value(QStringLiteral("uniqueName")).toString() != uniqueID) continue;
    const QVariantMap sizes = info.value(QStringLiteral("pixelSizeInfo")).toMap();
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
      platform::Size s;
      if (!parseSizeText(it.value().toString(), &s)) continue;
      // A size wins when either side is at least the best so far, and is refused when it is over
      // both limits. With 1280*720, 1920*1080 and 640*480, the first replaces the zero size, the
      // second exceeds both 1280 and 720, and the third is smaller on both sides, so 1280 x 720
      // remains.
      if ((s.width >= best.width || s.height >= best.height) && (s.width <= 1280 || s.height <= 720)) best = s;
    }
  }
  return best;
}

// Picks by width alone; H counts only below 200. A width of 640 gives 640 x 480, 641 gives 960 x
// 540, and 970 or more gives 1280 x 720.
platform::Size YWCameraEngine::presetSize(int W, int H) {
  if (W < 200) return platform::Size(W, H);  // the low preset: the camera's own size
  if (W < 352) return platform::Size(320, 240);
  if (W < 361) return platform::Size(352, 288);
  if (W < 641) return platform::Size(640, 480);
  if (W < 970) return platform::Size(960, 540);
  return platform::Size(1280, 720);
}

// ---- Session control ----------------------------------------------------------------------

void YWCameraEngine::startCameraPreview(const QString& uniqueID, int width, int height, int fps) {
  myStatus_ |= kStatusPreview;
  // An existing session is shared as it stands; the arguments matter only when one has to be
  // built.
  if (!mySession_) startCaptureVideo(uniqueID, width, height, fps);
}

void YWCameraEngine::resetCameraPreview(const QString& uniqueID, int width, int height, int fps) {
  myStatus_ |= kStatusPreview;
  // The capture client's bit and sink are left alone, so its frames resume from the new session
  // once that runs.
  if (mySession_) stopVideoCapture();
  startCaptureVideo(uniqueID, width, height, fps);
}

void YWCameraEngine::stopCameraPreview() {
  myStatus_ &= ~kStatusPreview;
  // With both clients active the status is 3; clearing the preview bit leaves 1 and the session
  // goes on for the capture client.
  if (myStatus_ == 0) stopVideoCapture();
}

void YWCameraEngine::startCameraCapture(const QString& uniqueID, int width, int height, int fps,
                                        YWCameraRenderBase* vSink) {
  {
    std::lock_guard<std::mutex> hold(fanOut_);
    // The sink is set before any session starts, so the first frame finds it. One that is not a
    // QVCaptureOutputReceiver casts to null and captureOutput passes it over.
    mSink_ = dynamic_cast<QVCaptureOutputReceiver*>(vSink);
  }
  myStatus_ |= kStatusCapture;
  if (mySession_)
    installDelegate();
  else
    startCaptureVideo(uniqueID, width, height, fps);
}

void YWCameraEngine::stopCameraCapture() {
  {
    std::lock_guard<std::mutex> hold(fanOut_);
    mSink_ = nullptr;
  }
  myStatus_ &= ~kStatusCapture;
  if (myStatus_ == 0) stopVideoCapture();
}

void YWCameraEngine::setPreviewDelegate(QVCameraPreviewDelegate* delegate) {
  std::lock_guard<std::mutex> hold(fanOut_);
  previewDelegate_ = delegate;
}

void YWCameraEngine::clearPreviewDelegate(QVCameraPreviewDelegate* delegate) {
  std::lock_guard<std::mutex> hold(fanOut_);
  // A panel that closes after another has installed its own delegate must not remove the newer
  // one.
  if (previewDelegate_ == delegate) previewDelegate_ = nullptr;
}

// Does nothing without a session. The callback captures a bare this, which relies on the engine
// never being destroyed.
void YWCameraEngine::installDelegate() {
  if (mySession_)
    mySession_->setSampleBufferDelegate([this](const platform::SampleBufferRef& s) { captureOutput(s); },
                                        captureQueue());
}

int YWCameraEngine::startCaptureVideo(const QString& requested, int /*width*/, int /*height*/, int /*fps*/) {
  // The requested size and rate do not shape the session: it runs at the camera's largest.
  QString uniqueID = requested.isEmpty() ? currentCameraUniqueIDName() : requested;
  if (uniqueID.isEmpty()) return 0;
  platform::Size largest = getMaxCameraPixelSize(uniqueID);
  // A zero size means the camera is not listed or has no usable format. The default camera is
  // tried once in its place before giving up.
  if (largest.width == 0 && largest.height == 0) {
    uniqueID = currentCameraUniqueIDName();
    largest = getMaxCameraPixelSize(uniqueID);
    if (largest.width == 0 && largest.height == 0) return 0;
  }
  mySession_ = std::make_unique<platform::CaptureSession>();
  const platform::Size preset = presetSize(int(largest.width), int(largest.height));
  mWidth = int(preset.width);
  mHeight = int(preset.height);
  mySession_->setPresetSize(preset);
  const QList<platform::CaptureDevice> devices = getVideoDevices();
  const auto device = std::find_if(devices.cbegin(), devices.cend(),
                                   [&](const platform::CaptureDevice& d) { return d.uniqueID == uniqueID; });
  if (device == devices.cend()) return 0;  // the unstarted session stays until torn down
  mySession_->setDevice(*device);
  installDelegate();
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  const QString fpsKey = QStringLiteral("save.video.fps");
  int bound = defaults.objectForKey(fpsKey).isValid() ? QVIntValue(defaults.objectForKey(fpsKey)) : 15;
  // The lower bound keeps the divisor below from reaching zero: a saved 0 becomes 1, which lets a
  // frame last up to a whole second.
  bound = std::clamp(bound, 1, 25);
  mySession_->setMinFrameDuration(platform::MediaTime::make(1, 15));
  mySession_->setMaxFrameDuration(platform::MediaTime::make(1, bound));
  return mySession_->startRunning() ? 1 : 0;
}

// Takes the callback away before stopping, then drops the session; the start calls read the null
// pointer as leave to build a new one. The status bits are the callers' to keep.
void YWCameraEngine::stopVideoCapture() {
  if (!mySession_) return;
  mySession_->setSampleBufferDelegate(nullptr, captureQueue());
  mySession_->stopRunning();
  mySession_.reset();
}

// ---- Frames -------------------------------------------------------------------------------

void YWCameraEngine::captureOutput(const platform::SampleBufferRef& sample) {
  // Both receivers run with this lock held and the mutex is not recursive, so neither may set or
  // clear a receiver from inside its callback.
  std::lock_guard<std::mutex> hold(fanOut_);
  if (previewDelegate_ != nullptr) previewDelegate_->previewOutput(this, sample);
  if (mSink_ != nullptr) mSink_->captureOutput(sample);
}
