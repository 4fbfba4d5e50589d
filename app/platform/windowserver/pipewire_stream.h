// platform::PipeWireStream: the frames of one PipeWire video node, read over the remote the
// desktop portal opened for us (OpenPipeWireRemote's descriptor). The stream asks for 32-bit
// BGRx/RGBx (or BGRA/RGBA, alpha ignored) in shared memory; a DMA-BUF frame is mapped when its
// memory can be read linearly, else the stream fails with a reason for the person.
//
// The stream runs on a loop thread of its own, which only keeps the newest buffer (handing the
// one before back at once), so frames the engine never pulls cost no copy; take() turns the kept
// buffer into a picture on the caller's thread. Threads: open, take and the destructor on one
// thread (the main one); the rest on any.
#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <memory>

namespace platform {

class PipeWireStream {
 public:
  // fd is duplicated, the caller keeps its own. nullptr, with the reason, when PipeWire cannot
  // be set up at all.
  static std::unique_ptr<PipeWireStream> open(int fd, uint32_t node, QString* error);
  ~PipeWireStream();
  PipeWireStream(const PipeWireStream&) = delete;
  PipeWireStream& operator=(const PipeWireStream&) = delete;

  // The newest frame as an opaque Format_RGB32 picture (the same one again while no newer frame
  // came); null before the first.
  QImage take();
  // Frames received so far.
  uint64_t frames() const;
  // Empty while the stream is well; once it failed or the compositor ended it, why (Chinese).
  QString failure() const;

  struct State;

 private:
  explicit PipeWireStream(std::unique_ptr<State> state);
  std::unique_ptr<State> d_;
};

}  // namespace platform
