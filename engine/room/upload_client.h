// The room's view of the upload service that hands documents to the server-side conversion:
// one request per document (IUploadClient::Upload), progress reports back to the room
// (IUploadClientSink), and where the room gets a client on the first request
// (IUploadClientMaker, given the meeting facade and the upload control server's address).
//
// This engine has no upload service yet: the maker in use makes nothing and says so once in
// the log; every conversion request then fails and the next one asks again. A binding to the
// upload service implements IUploadClient over IMeeting::CreateUploadService and installs its
// maker with RoomImpl::SetUploadClientMaker.
//
// Ownership: the room holds the client it was given until Release; the sink outlives it.
// Threads: engine main thread.
#pragma once

#include <string>

#include "engine/base/engine_types.h"

class IMeeting;

class IUploadClientSink {
 public:
  virtual void OnUploadStatus(const std::string& file, int status, int percent) = 0;

 protected:
  ~IUploadClientSink() = default;
};

class IUploadClient {
 public:
  // Queues the file with its kind, flag and parameter; 0 when queued.
  virtual int Upload(const std::string& file, int kind, BOOL flag, const std::string& param) = 0;
  virtual void Release() = 0;

 protected:
  ~IUploadClient() = default;
};

class IUploadClientMaker {
 public:
  virtual IUploadClient* Make(IMeeting* meeting, const std::string& url, IUploadClientSink* sink) = 0;

 protected:
  ~IUploadClientMaker() = default;
};

class NoUploadClient : public IUploadClientMaker {
 public:
  IUploadClient* Make(IMeeting* meeting, const std::string& url, IUploadClientSink* sink) override;
};
