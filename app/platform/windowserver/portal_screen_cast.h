// platform::PortalScreenCast: a screen or window share asked of the desktop portal's ScreenCast
// interface (org.freedesktop.portal.ScreenCast), the Wayland way to capture: CreateSession,
// SelectSources (a monitor or a window, the cursor embedded in the picture), Start (the portal's
// own dialog, where the person picks what to share) and OpenPipeWireRemote, whose descriptor and
// node carry the stream of frames (pipewire_stream.h). Each request's answer comes as the
// Response signal of its Request object, whose path follows from our handle token; the signal is
// subscribed before the call, so an answer that comes at once is not lost.
//
// The restore token the portal gives back is kept in the object, so a second share of the same
// kind while the process runs is not asked again. Every call is asynchronous: the portal's dialog
// may stay open as long as the person likes, and the main thread never waits on the bus.
// Main thread only; `done` runs on the main thread, once per open().
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusUnixFileDescriptor>

#include <cstdint>
#include <functional>
#include <optional>

class QDBusPendingCallWatcher;

namespace platform {

enum class PortalSource : uint32_t { kMonitor = 1, kWindow = 2 };

// What Start tells of a stream: the source's size (the compositor's logical size for a monitor),
// a monitor's place in the compositor's layout, and the kind picked (PortalSource's values; 0
// when not told).
struct PortalStreamPlace {
  QSize size;
  std::optional<QPoint> position;
  uint32_t sourceType = 0;
};

struct PortalOpening {
  enum class Outcome { kReady, kCancelled, kFailed };
  Outcome outcome = Outcome::kFailed;
  QString reason;                    // kFailed: what went wrong, for the person (Chinese)
  QDBusUnixFileDescriptor pipewire;  // kReady: the PipeWire remote
  uint32_t node = 0;                 // kReady: the stream's node on that remote
  QSize size;                        // kReady: the source's size when the portal tells it
  PortalStreamPlace place;           // kReady: the kind as asked when the portal does not tell it
};

class PortalScreenCast final : public QObject {
  Q_OBJECT
 public:
  using Done = std::function<void(const PortalOpening&)>;
  // The bus is the session bus of a real desktop, or a test's private one.
  explicit PortalScreenCast(QDBusConnection bus, QObject* parent = nullptr);
  ~PortalScreenCast() override;

  // Asks for a share of the given kind; `done` follows once. An open while one runs fails at once.
  void open(PortalSource source, Done done);
  // Closes the portal's session (the compositor stops the stream); an open in flight is dropped
  // and its `done` never runs.
  void close();
  bool busy() const { return step_ != Step::kIdle; }
  QString restoreToken(PortalSource source) const;
  // Whether the portal service runs or can be started on this bus (blocking; a short call).
  static bool serviceAvailable(const QDBusConnection& bus);

  static constexpr const char* kService = "org.freedesktop.portal.Desktop";
  static constexpr const char* kPath = "/org/freedesktop/portal/desktop";
  static constexpr const char* kInterface = "org.freedesktop.portal.ScreenCast";
  static constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";

 private slots:
  void onResponse(uint response, const QVariantMap& results);

 private:
  enum class Step { kIdle, kProbing, kCreating, kSelecting, kStarting, kOpeningRemote };
  void probed(QDBusPendingCallWatcher* watcher);
  void createSession();
  void selectSources();
  void startSession();
  void openRemote();
  // Sends a request whose answer is the Response signal at our next handle token.
  void request(const QString& method, const QList<QVariant>& arguments, QVariantMap options);
  QString nextToken(QString* path);
  void listenAt(const QString& path);
  void stopListening();
  void finish(PortalOpening opening);
  void endSession();
  void fail(const QString& reason, const QString& logged);

  QDBusConnection bus_;
  Step step_ = Step::kIdle;
  PortalSource source_ = PortalSource::kMonitor;
  Done done_;
  QString session_;
  QString listening_;
  uint32_t cursorModes_ = 0;
  uint32_t sourceTypes_ = 0;
  uint32_t tokens_ = 0;
  uint32_t node_ = 0;
  PortalStreamPlace place_;
  QString restoreMonitor_;
  QString restoreWindow_;
  uint64_t generation_ = 0;  // drops the answers of a closed session's calls
};

}  // namespace platform
