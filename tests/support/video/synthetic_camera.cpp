/*
 * Draws frames that carry their own number and time stamp, reads those marks back from decoded
 * pictures, and plays the cameras and the engine sink of the tests. The engine gets enumerators
 * and captures from the rig through TestVideoEngineSink; StartCaptureVideo looks its camera up in
 * the rig, and Push, called by the test or by the capture's own thread, builds a frame and hands
 * it to the data sink. A capture's m_pushLock is held for a whole push, sink call included. The
 * rig's m_lock guards its lists and is released before listeners are called or captures deleted.
 */
#include "tests/support/video/synthetic_camera.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/media/audio/av_util.h"
#include "engine/base/data_package.h"
#include "tests/support/video/pre_encoded_source.h"

namespace corvane_test {
namespace {

// Three rows of 20 cells across the top quarter: the counter, its complement, the stamp.
constexpr int kBits = 20;
constexpr int kRows = 3;
constexpr int kRowDivisor = 12;
// Marks hold 20 bits, so they repeat after 1048576: a counter of 1048577 reads back as 1.
constexpr uint32_t kMask = (1u << kBits) - 1;

// Finds the cell a pixel lies in; false below the marks, with white untouched. At 640x480 a cell
// is 32 by 40 pixels: pixel (100, 50) is in row 1, the complement, and column 3, which shows bit
// 20 - 1 - 3 = 16.
bool MarkCell(int x, int y, int width, int height, const FrameMarks& marks, bool& white) {
  const int row = y * kRowDivisor / height;
  if (row >= kRows) return false;
  const int bit = x * kBits / width;
  const uint32_t words[kRows] = {marks.counter & kMask, ~marks.counter & kMask, marks.stamp & kMask};
  white = (words[row] >> (kBits - 1 - bit)) & 1;
  return true;
}

uint8_t Clamp(int v) { return static_cast<uint8_t>(std::min(255, std::max(0, v))); }

}  // namespace

void DrawBgra(uint8_t* bgra, int width, int height, int stride, const FrameMarks& marks) {
  if (stride == 0) stride = width * 4;
  const int n = static_cast<int>(marks.counter);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = bgra + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int x = 0; x < width; ++x) {
      uint8_t* p = row + x * 4;
      bool white = false;
      if (MarkCell(x, y, width, height, marks, white)) {
        // Equal channels put the mark wholly into luma, the one plane ReadMarks looks at.
        p[0] = p[1] = p[2] = white ? 255 : 0;
      } else {
        // Each channel is a ramp that moves with the counter, so successive frames differ. In a
        // picture 480 high, pixel (10, 200) of frame 5 gets blue 40, green 610 & 0xFF = 98 and red
        // 240.
        p[0] = static_cast<uint8_t>((x * 2 + n * 4) & 0xFF);
        p[1] = static_cast<uint8_t>((y * 3 + n * 2) & 0xFF);
        p[2] = static_cast<uint8_t>(((x + y) + n * 6) & 0xFF);
      }
      p[3] = 255;
    }
    for (int i = width * 4; i < stride; ++i) row[i] = 0xEE;
  }
}

// Cell bounds come from the size of the picture at hand, so a scaled picture reads the same way.
// At 640x480 the first cell is averaged over x 8 to 23 and y 10 to 29. Studio-range black (16) and
// white (235) lie well on either side of 128.
bool ReadMarks(const uint8_t* luma, int width, int height, int lineSize, FrameMarks& marks) {
  uint32_t words[kRows] = {};
  for (int row = 0; row < kRows; ++row) {
    const int y0 = row * height / kRowDivisor, y1 = (row + 1) * height / kRowDivisor;
    for (int bit = 0; bit < kBits; ++bit) {
      const int x0 = bit * width / kBits, x1 = (bit + 1) * width / kBits;
      // The middle half of the cell: its edges blur in scaling and coding.
      const int cx0 = x0 + (x1 - x0) / 4, cx1 = x1 - (x1 - x0) / 4;
      const int cy0 = y0 + (y1 - y0) / 4, cy1 = y1 - (y1 - y0) / 4;
      long sum = 0, count = 0;
      for (int y = cy0; y < cy1; ++y)
        for (int x = cx0; x < cx1; ++x) {
          sum += luma[static_cast<size_t>(y) * static_cast<size_t>(lineSize) + static_cast<size_t>(x)];
          ++count;
        }
      // The leftmost cell ends up as bit 19. A cell without pixels, as in a picture under 20 wide,
      // counts as 0 in both counter rows, and the check below then fails.
      words[row] = (words[row] << 1) | (count && sum / count > 128 ? 1u : 0u);
    }
  }
  // A picture without marks, such as a flat grey one, gives equal rows and is turned down here,
  // leaving marks as it was. The stamp has no check of its own.
  if ((words[0] ^ words[1]) != kMask) return false;
  marks.counter = words[0];
  marks.stamp = words[2];
  return true;
}

bool ReadMarksYuyv(const uint8_t* yuyv, int width, int height, FrameMarks& marks) {
  std::vector<uint8_t> luma(static_cast<size_t>(width) * static_cast<size_t>(height));
  // YUYV has a luma sample in every even byte. Rows must be packed, width * 2 bytes each.
  for (size_t i = 0; i < luma.size(); ++i) luma[i] = yuyv[i * 2];
  return ReadMarks(luma.data(), width, height, width, marks);
}

// The input rows must be packed. The weights are in 256ths and the added 128 rounds: white gives
// (220 * 255 + 128) >> 8 = 219, plus 16 is 235, and black gives 16.
std::vector<uint8_t> BgraToI420(const uint8_t* bgra, int width, int height) {
  const size_t ySize = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint8_t> out(ySize * 3 / 2);
  uint8_t* u = out.data() + ySize;
  uint8_t* v = u + ySize / 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = bgra + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
      out[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          Clamp(((66 * p[2] + 129 * p[1] + 25 * p[0] + 128) >> 8) + 16);
    }
  for (int y = 0; y < height / 2; ++y)
    for (int x = 0; x < width / 2; ++x) {
      // Chroma has half the resolution each way, so each sample comes from the mean of a 2x2
      // block.
      int r = 0, g = 0, b = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const uint8_t* p = bgra + (static_cast<size_t>(2 * y + dy) * static_cast<size_t>(width) +
                                     static_cast<size_t>(2 * x + dx)) * 4;
          b += p[0];
          g += p[1];
          r += p[2];
        }
      r /= 4;
      g /= 4;
      b /= 4;
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width / 2) + static_cast<size_t>(x);
      // The weights in each chroma line add up to 0, so any grey, the mark cells included, comes
      // out as 128.
      u[at] = Clamp(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
      v[at] = Clamp(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    }
  return out;
}

// ---- SyntheticCamera ----

SyntheticCamera::~SyntheticCamera() { StopCaptureVideo(); }

// Ends a capture already under way first, even if the new one is then turned down. A null sink or
// name, an unknown camera or refuseStart gives 10001.
int SyntheticCamera::StartCaptureVideo(IVideoDataSink* sink, const char* uniqueName, int width, int height, int fps) {
  StopCaptureVideo();
  CameraSpec spec;
  if (!sink || !uniqueName || !m_pRig->Find(uniqueName, spec) || spec.refuseStart) return 10001;
  {
    std::lock_guard<std::mutex> guard(m_pushLock);
    // A copy: UpdateCamera and RemoveCamera do not touch a capture that is already running.
    m_spec = spec;
    m_pSink = sink;
    m_uniqueId = uniqueName;
    // Each value falls back on its own: a spec of 1280 by 0 asked for 640x480 captures 1280x480.
    m_width = spec.width ? spec.width : width;
    m_height = spec.height ? spec.height : height;
    m_fps = spec.fps ? spec.fps : fps;
    ++m_starts;
    // Back to the first picture, which Split makes sure is a key picture. m_counter is not reset,
    // so frame numbers run on across restarts.
    m_preEncodedNext = 0;
  }
  // Set before the thread starts, because Push does nothing while it is false.
  m_bRunning.store(true);
  if (m_pRig->RealClock()) {
    // The StopCaptureVideo call above left the flag set; unless it is cleared first, Loop would
    // end at once.
    m_bStopThread.store(false);
    m_thread = std::thread([this] { Loop(); });
  }
  return 0;
}

// The join comes before the lock because the thread needs m_pushLock to finish its push. Taking
// the lock then waits for a push from a test's thread, so the sink is not called after the return.
// Calling this from within OnVideoData would wait for itself.
int SyntheticCamera::StopCaptureVideo() {
  m_bStopThread.store(true);
  if (m_thread.joinable()) m_thread.join();
  std::lock_guard<std::mutex> guard(m_pushLock);
  m_bRunning.store(false);
  m_pSink = nullptr;
  return 0;
}

// Only counts the request; the frames pushed do not change.
int SyntheticCamera::ForceKey(unsigned char) {
  m_keyRequests.fetch_add(1);
  return 0;
}

int SyntheticCamera::SetOBSValid(unsigned char) { return 0; }
int SyntheticCamera::SetDeviceCaptureParam(const VideoCaptureParam&) { return 0; }

void SyntheticCamera::Loop() {
  auto next = std::chrono::steady_clock::now();
  while (!m_bStopThread.load()) {
    Push();
    // Adds to the last deadline, not to the current time, so a slow push does not shift later
    // ones. The step is in whole milliseconds, 33 at 30 fps, and the max avoids a division by
    // zero.
    next += std::chrono::milliseconds(1000 / std::max(1, m_fps));
    std::this_thread::sleep_until(next);
  }
}

// Describes the frame in param and fills bytes in the camera's format. The formats other than BGRA
// are converted from a packed BGRA drawing. Uses m_spec and the size, so the caller holds
// m_pushLock.
bool SyntheticCamera::MakeFrame(std::vector<uint8_t>& bytes, VideoParam& param, const FrameMarks& marks) {
  const int w = m_width, h = m_height;
  param = VideoParam();
  param.Width = w;
  param.Height = h;
  std::vector<uint8_t> bgra(static_cast<size_t>(w + m_spec.stridePadding / 4 + 1) * static_cast<size_t>(h) * 4);
  switch (m_spec.format) {
    case CameraFormat::kBgra: {
      const int stride = w * 4 + m_spec.stridePadding;
      bytes.assign(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
      DrawBgra(bytes.data(), w, h, stride, marks);
      param.PixFmt = UCPIXFMT_BGRA;
      param.Stride = stride;
      return true;
    }
    case CameraFormat::kBgr24BottomUp: {
      DrawBgra(bgra.data(), w, h, 0, marks);
      bytes.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const uint8_t* p = bgra.data() + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
          // The top row is written last: with h 480, row 0 goes to row 479. Alpha is dropped and
          // rows are packed.
          uint8_t* q = bytes.data() + (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
          q[0] = p[0];
          q[1] = p[1];
          q[2] = p[2];
        }
      param.PixFmt = UCPIXFMT_BGR24;
      return true;
    }
    case CameraFormat::kI420:
    case CameraFormat::kYv12: {
      DrawBgra(bgra.data(), w, h, 0, marks);
      bytes = BgraToI420(bgra.data(), w, h);
      param.PixFmt = UCPIXFMT_I420;
      if (m_spec.format == CameraFormat::kYv12) {
        const size_t y = static_cast<size_t>(w) * static_cast<size_t>(h), c = y / 4;
        // YV12 is I420 with its chroma planes swapped. U is saved first because V is then moved
        // over it: at 640x480, U starts at 307200 and V at 384000.
        std::vector<uint8_t> u(bytes.begin() + static_cast<long>(y), bytes.begin() + static_cast<long>(y + c));
        std::copy(bytes.begin() + static_cast<long>(y + c), bytes.end(), bytes.begin() + static_cast<long>(y));
        std::copy(u.begin(), u.end(), bytes.begin() + static_cast<long>(y + c));
        param.PixFmt = UCPIXFMT_YV12;
      }
      return true;
    }
    case CameraFormat::kPreEncoded: return false;
  }
  return false;
}

bool SyntheticCamera::Push() {
  // Held through the sink call, which is what StopCaptureVideo waits for. The sink must therefore
  // not call LastFrame or LastParam on this camera, as they take the same lock.
  std::lock_guard<std::mutex> guard(m_pushLock);
  if (!m_bRunning.load() || !m_pSink) return false;
  FrameMarks marks;
  marks.counter = m_counter.load();
  marks.stamp = CUtilFunction::GetRelativeTimeStamp();
  if (m_spec.format == CameraFormat::kPreEncoded) {
    if (!m_spec.preEncoded || m_spec.preEncoded->Pictures().empty()) return false;
    const auto& pictures = m_spec.preEncoded->Pictures();
    // The stream starts over at its end: with 5 pictures the sixth push sends picture 0 again.
    const PreEncodedSource::Picture& picture = pictures[m_preEncodedNext % pictures.size()];
    ++m_preEncodedNext;
    // The sink gets one call per unit, so a key picture takes at least two, and m_last ends up
    // holding just the last unit. The counter still goes up by one per picture.
    for (const PreEncodedSource::Unit& unit : picture.units) {
      m_lastParam = VideoParam();
      m_lastParam.Width = m_spec.preEncoded->Width();
      m_lastParam.Height = m_spec.preEncoded->Height();
      m_lastParam.PixFmt = unit.format;
      m_last = unit.bytes;
      m_pSink->OnVideoData(m_lastParam, m_last.data(), static_cast<int>(m_last.size()));
    }
    m_counter.fetch_add(1);
    return true;
  }
  if (!MakeFrame(m_last, m_lastParam, marks)) return false;
  m_pSink->OnVideoData(m_lastParam, m_last.data(), static_cast<int>(m_last.size()));
  // Counted after delivery, so a push that returns false uses up no number.
  m_counter.fetch_add(1);
  return true;
}

std::vector<uint8_t> SyntheticCamera::LastFrame() {
  std::lock_guard<std::mutex> guard(m_pushLock);
  return m_last;
}

VideoParam SyntheticCamera::LastParam() {
  std::lock_guard<std::mutex> guard(m_pushLock);
  return m_lastParam;
}

// ---- the rig ----

class SyntheticCameraEnum : public IAvDeviceEnum {
 public:
  explicit SyntheticCameraEnum(SyntheticCameraRig* rig) : m_pRig(rig) {}
  int NumberOfCaptureDevices() override {
    std::lock_guard<std::mutex> guard(m_pRig->m_lock);
    return static_cast<int>(m_pRig->m_cameras.size());
  }
  // Reads the rig's list as it is now, so an index may mean another camera after RemoveCamera.
  // Both buffers must hold 300 bytes; longer strings are cut.
  bool GetDevice(unsigned int index, char* name, char* uniqueName) override {
    std::lock_guard<std::mutex> guard(m_pRig->m_lock);
    if (index >= m_pRig->m_cameras.size()) return false;
    snprintf(name, 300, "%s", m_pRig->m_cameras[index].name.c_str());
    snprintf(uniqueName, 300, "%s", m_pRig->m_cameras[index].uniqueId.c_str());
    return true;
  }
  // The rig must still exist here. Device changes go unreported from now on until CreateEnum sets
  // a listener again.
  ~SyntheticCameraEnum() override {
    std::lock_guard<std::mutex> guard(m_pRig->m_lock);
    --m_pRig->m_enums;
    m_pRig->m_pNotify = nullptr;
  }

 private:
  SyntheticCameraRig* m_pRig;
};

SyntheticCameraRig::~SyntheticCameraRig() {
  std::vector<SyntheticCamera*> left;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Takes over captures never handed to DeleteOperate. They are deleted outside the lock because
    // a capture's destructor waits for its push, and the sink in that push may call the rig.
    left.swap(m_operates);
  }
  for (SyntheticCamera* camera : left) delete camera;
}

void SyntheticCameraRig::AddCamera(const CameraSpec& spec) {
  IDeviceNotify* notify;
  int count;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_cameras.push_back(spec);
    notify = m_pNotify;
    count = static_cast<int>(m_cameras.size());
  }
  // Called without the lock, so the listener can ask the enumerator for devices at once. The 0
  // stands for an added camera, where RemoveCamera passes 1; count is the number after the change.
  if (notify) notify->OnDeviceChanged(spec.name.c_str(), spec.uniqueId.c_str(), 0, count);
}

bool SyntheticCameraRig::UpdateCamera(const CameraSpec& spec) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (CameraSpec& camera : m_cameras)
    if (camera.uniqueId == spec.uniqueId) {
      camera = spec;
      return true;
    }
  return false;
}

void SyntheticCameraRig::RemoveCamera(const std::string& uniqueId) {
  IDeviceNotify* notify;
  std::string name;
  int count;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = std::find_if(m_cameras.begin(), m_cameras.end(),
                           [&](const CameraSpec& c) { return c.uniqueId == uniqueId; });
    // An unknown ID changes nothing and reports nothing.
    if (it == m_cameras.end()) return;
    name = it->name;
    m_cameras.erase(it);
    notify = m_pNotify;
    count = static_cast<int>(m_cameras.size());
  }
  if (notify) notify->OnDeviceChanged(name.c_str(), uniqueId.c_str(), 1, count);
}

IAvDeviceEnum* SyntheticCameraRig::CreateEnum(IDeviceNotify* notify) {
  std::lock_guard<std::mutex> guard(m_lock);
  // The rig keeps one listener: the latest enumerator's replaces the one before.
  m_pNotify = notify;
  ++m_enums;
  return new SyntheticCameraEnum(this);
}

void SyntheticCameraRig::DeleteEnum(IAvDeviceEnum* e) { delete e; }

// The capture stays listed until DeleteOperate or the rig's destructor deletes it. m_made only
// goes up, while OperatesAlive follows the list.
VideoDeviceOperate* SyntheticCameraRig::CreateOperate() {
  auto* camera = new SyntheticCamera(this);
  std::lock_guard<std::mutex> guard(m_lock);
  m_operates.push_back(camera);
  ++m_made;
  return camera;
}

void SyntheticCameraRig::DeleteOperate(VideoDeviceOperate* operate) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Unlisted before the delete, so RunningCameras cannot hand it out while it is being
    // destroyed.
    m_operates.erase(std::remove(m_operates.begin(), m_operates.end(), operate), m_operates.end());
  }
  delete operate;
}

int SyntheticCameraRig::OperatesAlive() {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int>(m_operates.size());
}

bool SyntheticCameraRig::Find(const std::string& uniqueId, CameraSpec& spec) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (const CameraSpec& c : m_cameras)
    if (c.uniqueId == uniqueId) {
      spec = c;
      return true;
    }
  return false;
}

// A snapshot in order of creation. The pointers are good only until DeleteOperate is called for
// them.
std::vector<SyntheticCamera*> SyntheticCameraRig::RunningCameras() {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<SyntheticCamera*> running;
  for (SyntheticCamera* c : m_operates)
    if (c->Running()) running.push_back(c);
  return running;
}

// With several running captures of one camera, the one created first is returned.
SyntheticCamera* SyntheticCameraRig::Running(const std::string& uniqueId) {
  for (SyntheticCamera* c : RunningCameras())
    if (c->UniqueId() == uniqueId) return c;
  return nullptr;
}

int SyntheticCameraRig::PushAll() {
  int pushed = 0;
  // A capture stopped since the snapshot was taken adds 0.
  for (SyntheticCamera* c : RunningCameras()) pushed += c->Push() ? 1 : 0;
  return pushed;
}

// ---- TestVideoEngineSink ----

int TestVideoEngineSink::OnSendPacket(unsigned short type, const CDataPackage& package) {
  // A refused packet is neither recorded nor passed to onPacket: with refuseNext 2, the third
  // packet is the first to be kept.
  if (refuseNext.load() > 0) {
    refuseNext.fetch_sub(1);
    return refusal;
  }
  std::string flat = package.FlattenPackage();
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_packets.push_back({type, std::vector<uint8_t>(flat.begin(), flat.end())});
  }
  // Runs after the packet is stored and without m_lock, so the callback may call Packets() and
  // finds this packet there.
  if (onPacket) onPacket(type, package);
  return 0;
}

void TestVideoEngineSink::OnVideoCameraDeviceStatus(unsigned short status) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_statuses.push_back(status);
}

void TestVideoEngineSink::OnSaveDefVideoDeviceName(std::string uniqueName) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_default = uniqueName;
}

void TestVideoEngineSink::OnReadDefVideoDeviceName(std::string& uniqueName) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Gives the name last saved by the engine or set by the test, and an empty one before either.
  uniqueName = m_default;
}

void TestVideoEngineSink::OnSaveVideoParam(int width, int height, int fps) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Each entry is width, height, fps in that order.
  m_saved.push_back({width, height, fps});
}

std::vector<TestVideoEngineSink::Packet> TestVideoEngineSink::Packets() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_packets;
}

std::vector<unsigned short> TestVideoEngineSink::Statuses() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_statuses;
}

// Lets a test look at only the statuses that follow; packets and saved parameters stay.
void TestVideoEngineSink::ClearStatuses() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_statuses.clear();
}

std::string TestVideoEngineSink::DefaultCamera() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_default;
}

void TestVideoEngineSink::SetDefaultCamera(const std::string& uniqueId) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_default = uniqueId;
}

std::vector<std::vector<int>> TestVideoEngineSink::SavedParams() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_saved;
}

}  // namespace corvane_test
