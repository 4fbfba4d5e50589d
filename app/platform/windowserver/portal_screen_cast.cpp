/*
 * Opens a screen share through the desktop portal over D-Bus and reports the outcome through the
 * Done callback. The steps run as a chain of asynchronous answers: open() reads the portal's
 * properties, then CreateSession, SelectSources and Start go through request(), whose outcome
 * arrives in onResponse, and openRemote() fetches the PipeWire descriptor. step_ tells onResponse
 * which request was answered, so one opening runs at a time. generation_ rises whenever a session
 * ends, which lets answers to an abandoned opening be ignored. Errors go through fail(), which
 * closes the session before reporting.
 */
#include "app/platform/windowserver/portal_screen_cast.h"

#include <QtCore/QRandomGenerator>

#include <optional>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

#include "app/platform/foundation/log.h"

namespace platform {
namespace {

constexpr uint32_t kCursorHidden = 1;
constexpr uint32_t kCursorEmbedded = 2;
constexpr uint32_t kPersistWhileRunning = 1;

const QString kNoService = QStringLiteral("系统没有桌面门户服务（xdg-desktop-portal），无法共享");
const QString kNoScreenCast = QStringLiteral("桌面门户不支持屏幕共享（ScreenCast），请安装合成器的门户后端");
const QString kNoWindows = QStringLiteral("桌面门户不支持共享单个程序窗口");
const QString kRefused = QStringLiteral("桌面门户拒绝了共享请求");

// ServiceUnknown has a value in Qt's enum; NameHasNoOwner has none and is recognised by its name.
bool isMissingService(const QDBusError& error) {
  return error.type() == QDBusError::ServiceUnknown || error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

QString objectPathText(const QVariant& value) {
  if (value.canConvert<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
  return value.toString();
}

// A pair of ints, (ii), of a stream's properties; nullopt when absent or of another type.
std::optional<QPoint> intPair(const QVariant& given) {
  if (!given.canConvert<QDBusArgument>()) return std::nullopt;
  // const picks QDBusArgument's reading overloads; on a non-const object beginStructure() would
  // start writing instead.
  const QDBusArgument pair = given.value<QDBusArgument>();
  if (pair.currentType() != QDBusArgument::StructureType) return std::nullopt;
  int a = 0;
  int b = 0;
  pair.beginStructure();
  pair >> a >> b;
  pair.endStructure();
  return QPoint(a, b);
}

// The first stream of Start's answer, a(ua{sv}): its node and, when given, its size, its place
// in the compositor's layout and the kind of source the person picked.
bool firstStream(const QVariant& streams, uint32_t* node, PortalStreamPlace* place) {
  if (!streams.canConvert<QDBusArgument>()) return false;
  const QDBusArgument array = streams.value<QDBusArgument>();
  if (array.currentType() != QDBusArgument::ArrayType) return false;
  bool found = false;
  array.beginArray();
  while (!array.atEnd()) {
    uint id = 0;
    QVariantMap properties;
    array.beginStructure();
    array >> id >> properties;
    array.endStructure();
    // Later streams are still extracted in full, since that is what moves the array towards its
    // end; with nodes 41 and 57 the answer is 41.
    if (found) continue;
    found = true;
    *node = id;
    *place = PortalStreamPlace();
    if (const std::optional<QPoint> size = intPair(properties.value(QStringLiteral("size"))))
      place->size = QSize(size->x(), size->y());
    place->position = intPair(properties.value(QStringLiteral("position")));
    bool known = false;
    const uint type = properties.value(QStringLiteral("source_type")).toUInt(&known);
    if (known) place->sourceType = type;
  }
  array.endArray();
  return found;
}

}  // namespace

PortalScreenCast::PortalScreenCast(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

PortalScreenCast::~PortalScreenCast() { close(); }

// A portal that is not running yet still counts when the bus can start it on demand. Both queries
// block until the bus answers.
bool PortalScreenCast::serviceAvailable(const QDBusConnection& bus) {
  QDBusConnectionInterface* names = bus.interface();
  if (names == nullptr) return false;
  const QString service = QString::fromLatin1(kService);
  if (names->isServiceRegistered(service).value()) return true;
  const QDBusReply<QStringList> activatable = names->activatableServiceNames();
  return activatable.isValid() && activatable.value().contains(service);
}

QString PortalScreenCast::restoreToken(PortalSource source) const {
  return source == PortalSource::kWindow ? restoreWindow_ : restoreMonitor_;
}

void PortalScreenCast::open(PortalSource source, Done done) {
  // A second open() is refused without disturbing the one in progress, whose done_ stays in place.
  // Here and when there is no bus, done runs before open() returns.
  if (busy()) {
    PortalOpening opening;
    opening.reason = kRefused;
    done(opening);
    return;
  }
  source_ = source;
  done_ = std::move(done);
  step_ = Step::kProbing;
  if (!bus_.isConnected()) {
    fail(kNoService, QStringLiteral("no session bus"));
    return;
  }
  // The interface's properties tell whether it is there at all, and what it can share.
  QDBusMessage get = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
  get << QString::fromLatin1(kInterface);
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
  // Captured by value to compare later: if close() raises generation_ from 3 to 4 meanwhile, the
  // reply belonging to 3 just deletes its watcher.
  const uint64_t generation = generation_;
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    if (generation == generation_) probed(w);
  });
}

void PortalScreenCast::probed(QDBusPendingCallWatcher* watcher) {
  const QDBusPendingReply<QVariantMap> reply = *watcher;
  if (reply.isError()) {
    if (isMissingService(reply.error())) {
      fail(kNoService, QStringLiteral("no portal service: ") + reply.error().message());
    } else {
      fail(kNoScreenCast, QStringLiteral("no ScreenCast interface: ") + reply.error().message());
    }
    return;
  }
  const QVariantMap properties = reply.value();
  if (!properties.contains(QStringLiteral("AvailableSourceTypes"))) {
    fail(kNoScreenCast, QStringLiteral("no ScreenCast interface: no source types"));
    return;
  }
  sourceTypes_ = properties.value(QStringLiteral("AvailableSourceTypes")).toUInt();
  // When the property is absent toUInt() gives 0, and selectSources() then leaves cursor_mode out.
  cursorModes_ = properties.value(QStringLiteral("AvailableCursorModes")).toUInt();
  // source_ is tested as a bit of the mask: an offer of 1 against a source of 2 gives 1 & 2 = 0
  // and ends here, before a session exists.
  if ((sourceTypes_ & static_cast<uint32_t>(source_)) == 0) {
    fail(source_ == PortalSource::kWindow ? kNoWindows : kNoScreenCast,
         QStringLiteral("the portal offers source types %1 only").arg(sourceTypes_));
    return;
  }
  createSession();
}

// Returns a token and works out the request path the portal will derive from it and our bus name:
// :1.42 becomes 1_42, so the path ends in /request/1_42/ and the token. The counter separates the
// requests of this object, the random number sets them apart from those of others.
QString PortalScreenCast::nextToken(QString* path) {
  const QString token = QStringLiteral("peltrix%1_%2").arg(QRandomGenerator::global()->generate()).arg(++tokens_);
  QString sender = bus_.baseService();
  sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  *path = QString::fromLatin1(kPath) + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
  return token;
}

void PortalScreenCast::listenAt(const QString& path) {
  stopListening();
  listening_ = path;
  // Only the portal itself may answer (the sender is matched to its owner).
  bus_.connect(QString::fromLatin1(kService), path, QString::fromLatin1(kRequestInterface), QStringLiteral("Response"), this,
               SLOT(onResponse(uint, QVariantMap)));
}

void PortalScreenCast::stopListening() {
  if (listening_.isEmpty()) return;
  bus_.disconnect(QString::fromLatin1(kService), listening_, QString::fromLatin1(kRequestInterface), QStringLiteral("Response"),
                  this, SLOT(onResponse(uint, QVariantMap)));
  listening_.clear();
}

// Listening starts before the call is sent, because the Response signal may arrive before the
// method's own reply; subscribing afterwards could miss it. The reply brings just the request's
// path or an error, while the result itself comes to onResponse.
void PortalScreenCast::request(const QString& method, const QList<QVariant>& arguments, QVariantMap options) {
  QString path;
  options.insert(QStringLiteral("handle_token"), nextToken(&path));
  listenAt(path);
  QDBusMessage call =
      QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface), method);
  QList<QVariant> all = arguments;
  all << options;
  call.setArguments(all);
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  const uint64_t generation = generation_;
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation, method, path](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    if (generation != generation_) return;
    // listening_ is compared with path before moving, because onResponse may already have run and
    // started the next request, whose subscription must not be replaced by this one's.
    const QDBusPendingReply<QDBusObjectPath> reply = *w;
    if (reply.isError()) {
      fail(kRefused, method + QStringLiteral(" failed: ") + reply.error().message());
      return;
    }
    // Portals before version 0.9 chose the request path themselves.
    if (reply.value().path() != path && listening_ == path) listenAt(reply.value().path());
  });
}

void PortalScreenCast::createSession() {
  step_ = Step::kCreating;
  // Two tokens are in play: this one names the session, while request() adds another for the
  // request. The session's path is read from the answer, so the path worked out here goes unused.
  QString unused;
  QVariantMap options;
  options.insert(QStringLiteral("session_handle_token"), nextToken(&unused));
  request(QStringLiteral("CreateSession"), {}, options);
}

void PortalScreenCast::selectSources() {
  step_ = Step::kSelecting;
  QVariantMap options;
  options.insert(QStringLiteral("types"), static_cast<uint32_t>(source_));
  options.insert(QStringLiteral("multiple"), false);
  // The pointer drawn into the picture, as the X11 path draws it.
  if ((cursorModes_ & kCursorEmbedded) != 0) {
    options.insert(QStringLiteral("cursor_mode"), kCursorEmbedded);
  } else if ((cursorModes_ & kCursorHidden) != 0) {
    options.insert(QStringLiteral("cursor_mode"), kCursorHidden);
  }
  options.insert(QStringLiteral("persist_mode"), kPersistWhileRunning);
  // Monitor and window keep separate tokens, so a remembered window is not offered for a monitor
  // request.
  const QString token = restoreToken(source_);
  if (!token.isEmpty()) options.insert(QStringLiteral("restore_token"), token);
  request(QStringLiteral("SelectSources"), {QVariant::fromValue(QDBusObjectPath(session_))}, options);
}

void PortalScreenCast::startSession() {
  step_ = Step::kStarting;
  request(QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(session_)), QString()}, {});
}

// This call answers directly with the descriptor and has no Response signal, so it bypasses
// request().
void PortalScreenCast::openRemote() {
  step_ = Step::kOpeningRemote;
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                     QString::fromLatin1(kInterface), QStringLiteral("OpenPipeWireRemote"));
  call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariantMap();
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  const uint64_t generation = generation_;
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    if (generation != generation_) return;
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
    if (reply.isError() || !reply.value().isValid()) {
      fail(kRefused, QStringLiteral("OpenPipeWireRemote failed: ") + reply.error().message());
      return;
    }
    PortalOpening opening;
    opening.outcome = PortalOpening::Outcome::kReady;
    opening.pipewire = reply.value();
    opening.node = node_;
    opening.size = place_.size;
    opening.place = place_;
    if (opening.place.sourceType == 0) opening.place.sourceType = static_cast<uint32_t>(source_);
    // The session stays open after success, as the stream depends on it; close() or the destructor
    // ends it.
    finish(opening);
  });
}

void PortalScreenCast::onResponse(uint response, const QVariantMap& results) {
  // A request gets one answer. The subscription ends first, since the next step may set a new one
  // further down.
  stopListening();
  if (response == 1) {
    log(QStringLiteral("desktop sharing: the portal's dialog was cancelled"));
    PortalOpening opening;
    opening.outcome = PortalOpening::Outcome::kCancelled;
    endSession();
    finish(opening);
    return;
  }
  if (response != 0) {
    fail(kRefused, QStringLiteral("the portal ended the request (%1)").arg(response));
    return;
  }
  switch (step_) {
    case Step::kCreating:
      session_ = objectPathText(results.value(QStringLiteral("session_handle")));
      if (session_.isEmpty()) {
        fail(kRefused, QStringLiteral("CreateSession gave no session"));
        return;
      }
      selectSources();
      break;
    case Step::kSelecting: startSession(); break;
    case Step::kStarting: {
      if (!firstStream(results.value(QStringLiteral("streams")), &node_, &place_)) {
        fail(kRefused, QStringLiteral("Start gave no stream"));
        return;
      }
      const QString token = results.value(QStringLiteral("restore_token")).toString();
      // Start may return a fresh token; when it returns none, the earlier one is kept for the next
      // opening.
      if (!token.isEmpty()) (source_ == PortalSource::kWindow ? restoreWindow_ : restoreMonitor_) = token;
      openRemote();
      break;
    }
    default: break;
  }
}

void PortalScreenCast::fail(const QString& reason, const QString& logged) {
  log(QStringLiteral("desktop sharing: ") + logged);
  endSession();
  PortalOpening opening;
  opening.reason = reason;
  finish(opening);
}

// step_ and done_ are reset before the callback runs: if it calls open() again, a reset afterwards
// would wipe the new opening's state. The explicit null matters, as a moved-from callback is not
// guaranteed to be empty.
void PortalScreenCast::finish(PortalOpening opening) {
  step_ = Step::kIdle;
  Done done = std::move(done_);
  done_ = nullptr;
  if (done) done(opening);
}

void PortalScreenCast::close() {
  // Dropped first, so a close() in the middle of an opening ends it silently: done is not called.
  done_ = nullptr;
  endSession();
}

void PortalScreenCast::endSession() {
  // Raised even when there is no session yet, since a reply to the probe or to CreateSession may
  // still be on its way.
  ++generation_;
  stopListening();
  step_ = Step::kIdle;
  if (session_.isEmpty()) return;
  QDBusMessage call =
      QDBusMessage::createMethodCall(QString::fromLatin1(kService), session_, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close"));
  // Sent without waiting for a reply; clearing session_ keeps a second call, for instance from the
  // destructor after close(), from sending Close again.
  bus_.send(call);
  session_.clear();
}

}  // namespace platform
