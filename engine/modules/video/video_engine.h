// CVideoEngine: the video module's bridge to the process's video engine (IVideoEngine, made by
// CreateVideoEngine on the first Init and given back with DeleteVideoEngine when this object
// goes). It hands the engine the module's commands, keeps one CVideoRender per displayed user,
// and is the engine's sink: it multicasts the local camera's packets on the module's own video
// channel, passes camera status to the module, makes the camera objects that ask the
// application for cameras, and keeps the default camera and capture size as settings.
//
// Results: the BOOL operations are TRUE exactly when the engine's call returned 0, and FALSE
// without calling anything while there is no engine; the int ones give the engine's code (10001
// without an engine).
//
// Threads: engine main thread only (the module's commands and the engine's sink calls); the
// renders are called on the decode threads (see CVideoRender). Owned by ModuleVideo; owns its
// renders, which only grow in number and are deleted after the engine is gone.
#pragma once

#include <string>
#include <vector>

#include "engine/modules/video/video_render.h"

class ModuleVideo;

class CVideoEngine : public IVideoEngineSink {
 public:
  explicit CVideoEngine(ModuleVideo* module);
  ~CVideoEngine() override;
  CVideoEngine(const CVideoEngine&) = delete;
  CVideoEngine& operator=(const CVideoEngine&) = delete;

  // Makes the engine the first time and initialises it every time; a successful Init unbinds
  // every render (their users stay).
  BOOL Init(long long myUserID);
  void SetSrcId(unsigned int srcId);
  int SetLogoImage(const std::string& path);
  BOOL SetAutoFps(unsigned char autoFps);
  int DisableGPUEngine(unsigned char disable);
  int SetVideoHardwareEncode(unsigned char on);
  unsigned char GetAsVideoOverlay();
  int SetAsVideoOverlay(unsigned char on);
  // The low byte of the engine's code (0 accepted); 0 without an engine.
  unsigned char ForceKeyFrame(unsigned char flag);
  // qp 1 asks for QP mode 2, any other value for mode 3.
  BOOL StartCapture(int width, int height, int fps, int bitCount, int qp);
  BOOL StopCapture(long long userID);
  BOOL PauseCapture(unsigned char pause);
  BOOL StartRender(long long userID);
  BOOL StopRender(long long userID);
  CVideoRender* GetUnusedRender(long long userID) const;
  CVideoRender* FindRenderByUserID(long long userID) const;
  void UnbindAllRender();
  void ClearAllRender();
  BOOL BindRenderWnd(int index, void* window);
  BOOL OnRecvVideoData(unsigned short type, long long userID, CDataPackage& package);
  // Applies a size, rate and QP type to the user's capture and reports the layer size change.
  BOOL SetVideoParam(long long userID, int width, int height, int fps, int qpType);
  BOOL GetVideoParam(long long userID, int& width, int& height, int& fps, int& qpType);
  // Cleared while the room is in the background: encoded packets are then dropped.
  void VideoBroadcastEnable(unsigned char enable) { m_bBroadcastEnable = enable; }

  IVideoEngine* Engine() const { return m_pVideoEngine; }
  size_t RenderCount() const { return m_vecVideoRender.size(); }

  // IVideoEngineSink
  int OnSendPacket(unsigned short type, const CDataPackage& package) override;
  void OnVideoCameraDeviceStatus(unsigned short status) override;
  IAvDeviceEnum* CreateVideoEnum(IDeviceNotify* notify) override;
  VideoDeviceOperate* CreateDevieOperate() override;
  void DeleteDevieOperate(VideoDeviceOperate* operate) override;
  void DeleteVideoEnum(IAvDeviceEnum* e) override;
  void OnSaveDefVideoDeviceName(std::string name) override;
  void OnReadDefVideoDeviceName(std::string& name) override;
  void OnSaveVideoParam(int width, int height, int fps) override;
  void OnReadDefVideoDeviceParam(std::string& key, int& value) override;

 private:
  std::vector<CVideoRender*> m_vecVideoRender;
  ModuleVideo* m_pModuleVideo;
  IVideoEngine* m_pVideoEngine = nullptr;
  unsigned char m_bBroadcastEnable = 1;
  unsigned char m_bDestructing = 0;
};
