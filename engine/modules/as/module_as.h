// ModuleAs: the meeting module of desktop sharing (session type 7). One user at a time shares:
// that client pulls pictures from the application (IAsEvent::OnAsCaptureData), encodes them on
// the module's encode thread and multicasts them on the "APPSHARE" channel, or, in push mode,
// takes pictures or H.264 units the application pushes (AsPushModeData). Every other client
// decodes them on the module's decode thread and hands each picture to the application on the
// engine main thread (IAsEvent::OnAsData, YUYV), or, with set_as_hardware_decode(1), passes the
// stream on undecoded as H.264 with start codes.
//
// Threads: the session callbacks, the facade's commands and the send step of the capture loop
// run on the engine main thread; capture and encoding on the encode thread; decoding on the
// decode thread; AsPushModeData on the application's calling thread. m_encoderMutex serialises
// the operations that change the sharing state; m_decoderMutex guards the stream record the
// main and decode threads share. Ownership: the module owns its threads, its coders and its
// decode buffer; the capture loop's two messages live as long as the sharing (AsEncodeMsg).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/mutex_wrapper.h"
#include "engine/base/export.h"
#include "engine/media/kernel/h264_framing.h"
#include "engine/modules/base/module_base.h"
#include "engine/modules/as/as_pdu.h"
#include "engine/sdk/config_features.h"
#include "engine/sdk/singleton.h"

class CThreadWrapper;
class H264_ENCODER;
class H264_DECODER;
class IMsg;
struct AsEncodeShared;

class ModuleAs : public Singleton<ModuleAs>, public ModuleBase, public IAsFeatureSink {
 public:
  // Decode backlog at which a frame and the non-key frames after it are dropped.
  static constexpr int kMaxPendingFrames = 30;
  static constexpr uint64_t kMaxPendingBytes = 16u << 20;
  // Bytes of decoded pictures that may wait for the main thread; one picture always may.
  static constexpr uint64_t kMaxPendingPictureBytes = 64u << 20;
  // The largest side an announced stream may have.
  static constexpr uint32 kMaxSide = 8192;

  ModuleAs();
  ~ModuleAs() override;

  // Session.
  void OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count, IFileBlock* block) override;
  void OnUnRegister(int reason) override;
  void OnUpdateResource(DWORD count, CUpdateResource* updates) override;
  void OnUnicast(DATAFLAG flag, LONGLONG sender, const BYTE* data, DWORD len) override;
  void OnBroadcast(DATAFLAG flag, LONGLONG sender, DWORD channel, const BYTE* data, DWORD len) override;
  void OnSessionNotify(DWORD code, void* param) override;

  // Configuration: an AsFeature record.
  virtual void SetFeature(void* record);
  void SetFeature(const AsFeature& feature) override;
  void AsLogoNotity(const std::string&) override {}
  const AsFeature& Feature() const { return m_feature; }

  void SetAsVideoOverlay(BYTE on) { m_AsVideoOverlay = on; }
  BYTE GetAsVideoOverlay() const { return m_AsVideoOverlay; }

  // Sharing (engine main thread).
  bool AsBegin(BYTE flag);
  bool AsEnd();
  void AsEndEncoding();
  void AsForceKey();
  DWORD AsGetTimeStamp() const;
  bool SendAsData(CDataPackage& package, DATAFLAG flag);
  // Push mode; AsPushModeData on any one thread at a time.
  void AsPushModeEnable(bool on);
  bool AsPushModeData(void* data, int length, int fmtType, int width, int height, int fps, void* reserved);
  bool write_nalu_flv(VIDEO_FRAME_TYPE& type, BYTE* nal, int length);

  // Receiving (engine main thread).
  void processRecv(LONGLONG sender, const BYTE* data, DWORD len, BYTE key);
  void ParseAVCConfigure(const BYTE* record, DWORD len);
  void DecodeMsgQueuePush(IMsg* msg, bool flag);
  void DecodeMsgQueuePop();
  bool DecodeMsgQueueIsEmpty() const { return m_DecodeMsgQueue.empty(); }
  void DecodeMsgQueueClear();

  // State for tests.
  DWORD AsChannel() const { return m_AsChannel; }
  bool IsOwner() const { return m_bAsOwner != 0; }
  bool IsRegistered() const { return m_bRegistered != 0; }
  const std::string& AnnexBConfig() const { return m_AnnexBConfig; }
  const BYTE* PushAvcConfig() const { return m_pushAvcConfig; }
  DWORD PushAvcConfigLen() const { return m_pushAvcConfigLen; }
  // Whether a capture loop (of this or an earlier sharing) still has messages alive.
  bool EncodeLoopAlive() const;
  CThreadWrapper* DecodeThread() const { return m_pDecodeThread; }
  int PendingFrames() const { return m_pendingFrames.load(); }
  uint64_t PendingPictureBytes() const { return m_pictureBacklog->load(); }

 private:
  friend class AsDecodeMsg;
  friend class AsEncodeMsg;

  BYTE LocalOwnerGate() const;
  void RecvInfo(CDataPackage& pkg);
  void RecvFrame(CDataPackage& pkg, BYTE key);
  void RecvFrameHardware(CDataPackage& pkg, BYTE key);
  void RecvCmd(LONGLONG sender, CDataPackage& pkg);
  bool MayEndMyShare(LONGLONG sender) const;
  void PostDecode(IMsg* msg);
  // Decode thread.
  void DecodeInfo(const pdu_as_info& info, int sn);
  void DecodeFrame(const pdu_as_data& frame, int sn);
  void DecodeQuit(int sn);
  void FrameLeftQueue(size_t bytes);
  bool FitsBacklog(size_t bytes);

  // Push mode, under m_encoderMutex.
  void ZeroEncoderYUV();
  bool PushRaw(BYTE* data, int length, int fmtType, int width, int height, int fps, bool detail, DWORD now);
  bool PushRawNewEncoder(int fmtType, int width, int height, bool detail);
  bool PushRawEncode(BYTE* data, int length, DWORD& stamp);
  bool PushRawSendInfo();
  bool PushRawSendFrame(bool detail);
  bool PushRawKeyTimer(DWORD now);
  bool PushParameterSets(BYTE* data, int length, int width, int height);
  bool PushSlice(BYTE* data, int length, int fmtType);
  bool BroadcastInfo(const std::string& record, uint32 width, uint32 height, uint8 fps);
  bool BroadcastFrame(const BYTE* data, DWORD len, BYTE key, DWORD stamp);
  bool BroadcastCmd(uint8 command);

  BYTE m_bRegistered = 0;
  AsFeature m_feature{1, 3, 1, 0, 15};
  DWORD m_AsChannel = 0;
  CThreadWrapper* m_pEncodeThread = nullptr;
  CThreadWrapper* m_pDecodeThread = nullptr;
  std::string m_AnnexBConfig;
  BYTE* m_pDecodeBuf = nullptr;
  DWORD m_DecodeBufSize = 0;
  std::atomic<BYTE> m_bSoftWaitKey{1};
  BYTE m_bHardWaitKey = 1;
  BYTE* m_pushFrame = nullptr;
  DWORD m_pushFrameLen = 0;
  BYTE m_pushAvcConfig[100] = {};
  DWORD m_pushAvcConfigLen = 0;
  DWORD m_pushAvcWritePos = 0;
  std::atomic<BYTE> m_bAsOwner{0};
  std::atomic<BYTE> m_bRemoteAsInfo{0};
  std::string m_strAvgData;  // under m_decoderMutex
  int m_yuvWidth = 0;
  int m_yuvHeight = 0;
  int m_yuvFps = 3;
  int m_yuvKind = 0;  // the layout the raw-picture encoder was made for
  BYTE m_yuvFirstFrame = 1;
  BYTE m_yuvAvcGot = 0;
  BYTE m_yuvAvcSend = 0;
  BYTE* m_yuvAvc = nullptr;
  DWORD m_yuvAvcLen = 0;
  BYTE* m_yuvEncData = nullptr;
  DWORD m_yuvEncDataLen = 0;
  DWORD m_yuvEncTimeStamp = 0;
  BYTE m_yuvEncIsKey = 0;
  DWORD m_yuvFrameID = 0;
  DWORD m_yuvEncodeID = 0;
  DWORD m_yuvLastKeyTick = 0;
  BYTE m_yuvForceKey = 0;
  BYTE m_AsVideoOverlay = 0;
  std::atomic<BYTE> m_bAsPushMode{0};
  DWORD m_PushModeTimeStamp = 0;
  DWORD m_pushLastTick = 0;
  std::vector<std::pair<IMsg*, bool>> m_DecodeMsgQueue;

  // The sending side.
  CMutexWrapper m_encoderMutex;
  std::shared_ptr<AsEncodeShared> m_encodeShared;
  H264_ENCODER* m_yuvEncoder = nullptr;
  // The receiving side: the decoder and its size belong to the decode thread.
  CMutexWrapper m_decoderMutex;
  H264_DECODER* m_decoder = nullptr;
  std::string m_decRecord;  // the decode thread's copy of the stream record
  uint32 m_decWidth = 0;
  uint32 m_decHeight = 0;
  BYTE m_firstFrameDecode = 0;
  bool m_decRefused = false;  // the stream's record claims more than its announced size
  std::atomic<int> m_pendingFrames{0};
  std::atomic<uint64_t> m_pendingBytes{0};
  std::shared_ptr<std::atomic<uint64_t>> m_pictureBacklog = std::make_shared<std::atomic<uint64_t>>(0);
};

// 1: received streams pass to the application undecoded (H.264 with start codes). Any thread.
extern std::atomic<BYTE> isAsHardwareDecode;

CORVANE_EXPORT void set_as_hardware_decode(unsigned char on);
