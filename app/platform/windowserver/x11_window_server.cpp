#include "app/platform/windowserver/x11_window_server.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <xcb/composite.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "app/platform/foundation/log.h"
#include "app/platform/windowserver/bgr_rows.h"
#include "app/platform/windowserver/window_properties.h"
#include "app/platform/windowserver/x11_own_windows.h"
#include "app/platform/windowserver/xcb_reply.h"

namespace platform {
namespace {

std::optional<CursorImage> cursorOf(const xcb_xfixes_get_cursor_image_reply_t* r) {
  if (r == nullptr) return std::nullopt;
  CursorImage cursor;
  cursor.location = QPoint(r->x, r->y);
  cursor.hotSpot = QPoint(r->xhot, r->yhot);
  const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(r);
  const int length = xcb_xfixes_get_cursor_image_cursor_image_length(r);
  if (pixels != nullptr && r->width > 0 && r->height > 0 && length >= r->width * r->height) {
    cursor.image = QImage(reinterpret_cast<const uchar*>(pixels), r->width, r->height, r->width * 4,
                          QImage::Format_ARGB32_Premultiplied)
                       .copy();
  }
  return cursor;
}

// The shared-memory segments the X server writes pictures into. A picture handed out over one
// keeps it: the picture's cleanup gives it back, on whichever thread drops the picture last. The
// capturing thread takes an idle one that is large enough, or makes one, and detaches what is
// left over beyond kIdle. close() (before the connection goes) detaches the idle ones; one given
// back after it is only unmapped, as the X server let go of it with the connection.
class SegmentPool {
 public:
  struct Segment {
    xcb_shm_seg_t id = 0;
    uint8_t* addr = nullptr;
    size_t size = 0;
  };
  static constexpr size_t kIdle = 2;

  explicit SegmentPool(xcb_connection_t* c) : c_(c) {}

  // An idle segment of at least bytes, else a new one; nullopt when none can be made.
  std::optional<Segment> take(size_t bytes) {
    std::optional<Segment> found;
    std::vector<Segment> surplus;
    {
      std::lock_guard<std::mutex> hold(lock_);
      auto best = idle_.end();
      for (auto it = idle_.begin(); it != idle_.end(); ++it)
        if (it->size >= bytes && (best == idle_.end() || it->size < best->size)) best = it;
      if (best != idle_.end()) {
        found = *best;
        idle_.erase(best);
      }
      while (idle_.size() > (found ? kIdle : kIdle - 1)) {
        surplus.push_back(idle_.front());
        idle_.erase(idle_.begin());
      }
    }
    for (const Segment& s : surplus) detach(s);
    return found ? found : make(bytes);
  }

  // A picture of the segment's pixels that gives it back when the last copy of it goes.
  static QImage imageOver(const std::shared_ptr<SegmentPool>& pool, const Segment& segment, QSize size,
                          QImage::Format format) {
    auto* loan = new Loan{pool, segment};
    QImage image(segment.addr, size.width(), size.height(), static_cast<qsizetype>(size.width()) * 4, format,
                 &SegmentPool::giveBack, loan);
    if (image.isNull()) giveBack(loan);  // Qt made none, so it will not call back
    return image;
  }

  void giveBackNow(const Segment& segment) {
    std::lock_guard<std::mutex> hold(lock_);
    if (closed_) shmdt(segment.addr);
    else idle_.push_back(segment);
  }

  void close() {
    std::lock_guard<std::mutex> hold(lock_);
    for (const Segment& s : idle_) detach(s);
    idle_.clear();
    closed_ = true;
  }

 private:
  struct Loan {
    std::weak_ptr<SegmentPool> pool;
    Segment segment;
  };

  static void giveBack(void* info) {
    std::unique_ptr<Loan> loan(static_cast<Loan*>(info));
    if (std::shared_ptr<SegmentPool> pool = loan->pool.lock()) pool->giveBackNow(loan->segment);
    else shmdt(loan->segment.addr);
  }

  void detach(const Segment& s) {
    xcb_shm_detach(c_, s.id);
    shmdt(s.addr);
  }

  std::optional<Segment> make(size_t bytes) {
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return std::nullopt;
    void* mem = shmat(id, nullptr, 0);
    if (mem == reinterpret_cast<void*>(-1)) {
      shmctl(id, IPC_RMID, nullptr);
      return std::nullopt;
    }
    const xcb_shm_seg_t s = xcb_generate_id(c_);
    xcb_generic_error_t* error = xcb_request_check(c_, xcb_shm_attach_checked(c_, s, id, 0));
    // Marked for removal now: it goes once both sides have detached, also if we die.
    shmctl(id, IPC_RMID, nullptr);
    if (error != nullptr) {
      free(error);
      shmdt(mem);
      return std::nullopt;
    }
    return Segment{s, static_cast<uint8_t*>(mem), bytes};
  }

  xcb_connection_t* c_;  // used on the capturing thread only
  std::mutex lock_;
  std::vector<Segment> idle_;  // under lock_
  bool closed_ = false;        // under lock_
};

}  // namespace

struct X11WindowServer::State {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  uint16_t rootWidth = 0, rootHeight = 0;
  bool shm = false;
  bool xwayland = false;
  bool fallbackLogged = false;
  std::set<uint32_t> redirected;
  std::shared_ptr<SegmentPool> segments;
  QImage kept;  // the last copied picture handed out
  // Atoms.
  xcb_atom_t clientListStacking = 0, netWmName = 0, utf8 = 0, netWmPid = 0, windowType = 0, wmState = 0,
             wmDesktop = 0, currentDesktop = 0, frameExtents = 0;
  WindowTypeAtoms types;

  ~State() {
    if (segments) segments->close();
    if (c != nullptr) xcb_disconnect(c);
  }

  xcb_atom_t atom(const char* name) {
    Freed<xcb_intern_atom_reply_t> r{xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, strlen(name), name), nullptr)};
    return r ? r->atom : 0;
  }

  void internAtoms() {
    clientListStacking = atom("_NET_CLIENT_LIST_STACKING");
    netWmName = atom("_NET_WM_NAME");
    utf8 = atom("UTF8_STRING");
    netWmPid = atom("_NET_WM_PID");
    windowType = atom("_NET_WM_WINDOW_TYPE");
    wmState = atom("_NET_WM_STATE");
    wmDesktop = atom("_NET_WM_DESKTOP");
    currentDesktop = atom("_NET_CURRENT_DESKTOP");
    frameExtents = atom("_NET_FRAME_EXTENTS");
    types.desktop = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    types.dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    types.notification = atom("_NET_WM_WINDOW_TYPE_NOTIFICATION");
    types.menu = atom("_NET_WM_WINDOW_TYPE_MENU");
    types.dropdownMenu = atom("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU");
    types.popupMenu = atom("_NET_WM_WINDOW_TYPE_POPUP_MENU");
    types.utility = atom("_NET_WM_WINDOW_TYPE_UTILITY");
    types.stateAbove = atom("_NET_WM_STATE_ABOVE");
    types.stateHidden = atom("_NET_WM_STATE_HIDDEN");
  }

  // A copy of the server's pixels. Depth 24 leaves the padding byte 0: it is set to 0xFF, as
  // Format_RGB32 must be, or the picture would read as wholly transparent. The last picture is
  // written again once nobody holds it any more: a new one each capture cost the main thread
  // the page faults of several megabytes.
  QImage own(const uint8_t* pixels, QSize size, QImage::Format format) {
    if (kept.size() != size || kept.format() != format || !kept.isDetached()) kept = QImage(size, format);
    if (kept.isNull()) return {};
    const size_t row = static_cast<size_t>(size.width()) * 4;
    for (int y = 0; y < size.height(); ++y) {
      uchar* out = kept.scanLine(y);
      if (format == QImage::Format_RGB32) opaqueRowOfPixels(pixels + row * y, size.width(), out);
      else memcpy(out, pixels + row * y, row);
    }
    return kept;
  }

  // The first half of a read into shared memory: a segment and the request for the pixels.
  struct SharedRead {
    SegmentPool::Segment segment;
    xcb_shm_get_image_cookie_t cookie{};
  };
  std::optional<SharedRead> askShared(xcb_drawable_t drawable, const QRect& r) {
    if (!shm || r.isEmpty()) return std::nullopt;
    const std::optional<SegmentPool::Segment> segment = segments->take(static_cast<size_t>(r.width()) * r.height() * 4);
    if (!segment) return std::nullopt;
    return SharedRead{*segment, xcb_shm_get_image(c, drawable, r.x(), r.y(), r.width(), r.height(), ~0u,
                                                  XCB_IMAGE_FORMAT_Z_PIXMAP, segment->id, 0)};
  }
  // The second half: the picture over the segment, left unfinished; null when the server sent none.
  RawPicture takeShared(const SharedRead& read, const QRect& r, int depth) {
    xcb_generic_error_t* error = nullptr;
    Freed<xcb_shm_get_image_reply_t> reply{xcb_shm_get_image_reply(c, read.cookie, &error)};
    free(error);
    if (!reply || reply->size < static_cast<size_t>(r.width()) * r.height() * 4) {
      segments->giveBackNow(read.segment);
      return {};
    }
    return RawPicture{SegmentPool::imageOver(segments, read.segment, r.size(), formatOf(depth)), depth != 32};
  }

  // 32 bits a pixel, little-endian, as every X server we run on lays out depths 24 and 32.
  static QImage::Format formatOf(int depth) {
    return depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  }

  // Without shared memory: plain GetImage, copied into memory of our own. The picture is the
  // one the server holds when it comes to the request, so the request alone goes out first.
  xcb_get_image_cookie_t askPlain(xcb_drawable_t drawable, const QRect& r) {
    if (!fallbackLogged) {
      fallbackLogged = true;
      log(QStringLiteral("window server: no shared memory, reading images through plain GetImage"));
    }
    return xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, r.x(), r.y(), r.width(), r.height(), ~0u);
  }
  QImage takePlain(xcb_get_image_cookie_t cookie, const QRect& r, int depth) {
    const size_t bytes = static_cast<size_t>(r.width()) * r.height() * 4;
    xcb_generic_error_t* error = nullptr;
    Freed<xcb_get_image_reply_t> reply{xcb_get_image_reply(c, cookie, &error)};
    free(error);
    if (!reply || static_cast<size_t>(xcb_get_image_data_length(reply.p)) < bytes) return {};
    return own(xcb_get_image_data(reply.p), r.size(), formatOf(depth));
  }
  QImage readPlain(xcb_drawable_t drawable, const QRect& r, int depth) {
    return takePlain(askPlain(drawable, r), r, depth);
  }

  // The picture as the server wrote it, unfinished (over a segment, when there is shared memory).
  RawPicture readRaw(xcb_drawable_t drawable, const QRect& r, int depth) {
    if (r.isEmpty()) return {};
    if (const std::optional<SharedRead> read = askShared(drawable, r)) return takeShared(*read, r, depth);
    return RawPicture{readPlain(drawable, r, depth), false};
  }

  // A finished copy, for callers that keep pictures: the segment goes back at once.
  QImage readDrawable(xcb_drawable_t drawable, const QRect& r, int depth) {
    if (r.isEmpty()) return {};
    const std::optional<SharedRead> read = askShared(drawable, r);
    if (!read) return readPlain(drawable, r, depth);
    const RawPicture raw = takeShared(*read, r, depth);
    if (raw.image.isNull()) return {};
    return own(raw.image.constBits(), raw.image.size(), raw.image.format());
  }

  xcb_get_property_cookie_t askProperty(xcb_window_t w, xcb_atom_t a) {
    return xcb_get_property(c, 0, w, a, XCB_GET_PROPERTY_TYPE_ANY, 0, kPropertyCap / 4);
  }
  // The bytes of a property (null when absent) and its format.
  QByteArray takeProperty(xcb_get_property_cookie_t cookie, int* format = nullptr) {
    Freed<xcb_get_property_reply_t> r{xcb_get_property_reply(c, cookie, nullptr)};
    if (!r || r->type == XCB_NONE) return {};
    if (format != nullptr) *format = r->format;
    const int length = std::min(xcb_get_property_value_length(r.p), kPropertyCap);
    return QByteArray(static_cast<const char*>(xcb_get_property_value(r.p)), length);
  }
  QList<uint32_t> takeCardinals(xcb_get_property_cookie_t cookie) {
    int format = 0;
    const QByteArray bytes = takeProperty(cookie, &format);
    return decodeCardinals(bytes, format);
  }

  // Geometry translated to the root; depth through `depth`. Empty on BadWindow.
  QRect rectOf(xcb_window_t w, int* depth = nullptr) {
    const xcb_get_geometry_cookie_t g = xcb_get_geometry(c, w);
    const xcb_translate_coordinates_cookie_t t = xcb_translate_coordinates(c, w, root, 0, 0);
    Freed<xcb_get_geometry_reply_t> geometry{xcb_get_geometry_reply(c, g, nullptr)};
    Freed<xcb_translate_coordinates_reply_t> translated{xcb_translate_coordinates_reply(c, t, nullptr)};
    if (!geometry || !translated) return {};
    if (depth != nullptr) *depth = geometry->depth;
    return QRect(translated->dst_x, translated->dst_y, geometry->width, geometry->height);
  }

  std::optional<WindowInfo> infoOf(xcb_window_t w, uint32_t desktopNow, bool desktopKnown) {
    const xcb_get_window_attributes_cookie_t attributes = xcb_get_window_attributes(c, w);
    const auto state = askProperty(w, wmState), type = askProperty(w, windowType), desk = askProperty(w, wmDesktop);
    const auto name = askProperty(w, netWmName), oldName = askProperty(w, XCB_ATOM_WM_NAME);
    const auto cls = askProperty(w, XCB_ATOM_WM_CLASS), pid = askProperty(w, netWmPid);
    Freed<xcb_get_window_attributes_reply_t> a{xcb_get_window_attributes_reply(c, attributes, nullptr)};
    const QList<uint32_t> states = takeCardinals(state), types_ = takeCardinals(type), desktop = takeCardinals(desk);
    const QByteArray title = takeProperty(name), oldTitle = takeProperty(oldName), owner = takeProperty(cls);
    const QList<uint32_t> pids = takeCardinals(pid);
    if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
    if (std::find(states.begin(), states.end(), types.stateHidden) != states.end() && types.stateHidden != 0)
      return std::nullopt;
    if (desktopKnown && !desktop.isEmpty() && desktop[0] != 0xFFFFFFFFu && desktop[0] != desktopNow)
      return std::nullopt;
    WindowInfo info;
    info.number = w;
    info.bounds = rectOf(w, &info.depth);
    if (info.bounds.isNull()) return std::nullopt;  // gone meanwhile
    info.level = windowLevelFor(types_, states, types);
    info.name = !title.isNull() ? decodeTitleProperty(title) : decodeTitleProperty(oldTitle);
    if (info.name.isNull() && (!title.isNull() || !oldTitle.isNull())) info.name = QString(QLatin1String(""));
    info.ownerName = decodeWindowClass(owner);
    if (!pids.isEmpty()) info.ownerPID = static_cast<int32_t>(pids[0]);
    return info;
  }
};

std::unique_ptr<X11WindowServer> X11WindowServer::open(const char* display) {
  auto d = std::make_unique<State>();
  int screenNumber = 0;
  d->c = xcb_connect(display, &screenNumber);
  if (xcb_connection_has_error(d->c) != 0) return nullptr;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d->c));
  for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
  if (it.rem == 0) return nullptr;
  d->root = it.data->root;
  d->rootWidth = it.data->width_in_pixels;
  d->rootHeight = it.data->height_in_pixels;
  Freed<xcb_xfixes_query_version_reply_t> fixes{
      xcb_xfixes_query_version_reply(d->c, xcb_xfixes_query_version(d->c, 4, 0), nullptr)};
  Freed<xcb_composite_query_version_reply_t> composite{
      xcb_composite_query_version_reply(d->c, xcb_composite_query_version(d->c, 0, 2), nullptr)};
  if (!fixes || !composite) return nullptr;
  // A request of an extension the server lacks closes the connection: shared memory, which an X
  // server may leave out (one started without MIT-SHM), is asked for only where it is there.
  const xcb_query_extension_reply_t* shmExtension = xcb_get_extension_data(d->c, &xcb_shm_id);
  if (shmExtension != nullptr && shmExtension->present != 0) {
    Freed<xcb_shm_query_version_reply_t> shm{xcb_shm_query_version_reply(d->c, xcb_shm_query_version(d->c), nullptr)};
    d->shm = static_cast<bool>(shm);
  }
  d->segments = std::make_shared<SegmentPool>(d->c);
  static const char kXWayland[] = "XWAYLAND";
  Freed<xcb_query_extension_reply_t> xwayland{
      xcb_query_extension_reply(d->c, xcb_query_extension(d->c, strlen(kXWayland), kXWayland), nullptr)};
  d->xwayland = xwayland && xwayland->present != 0;
  d->internAtoms();
  return std::unique_ptr<X11WindowServer>(new X11WindowServer(std::move(d)));
}

X11WindowServer::X11WindowServer(std::unique_ptr<State> state) : d_(std::move(state)) {}
X11WindowServer::~X11WindowServer() = default;

bool X11WindowServer::usesSharedMemory() const { return d_->shm; }

QImage X11WindowServer::captureScreen(const QRect& pixels) {
  const QRect area = pixels.intersected(QRect(0, 0, d_->rootWidth, d_->rootHeight));
  return d_->readDrawable(d_->root, area, 24);
}

ScreenCapture X11WindowServer::captureScreenAndCursor(const QRect& pixels, const QList<OwnWindow>& own) {
  State& d = *d_;
  const QRect area = pixels.intersected(QRect(0, 0, d.rootWidth, d.rootHeight));
  ScreenCapture capture;
  if (area.isEmpty()) return capture;
  // Every request goes out before any answer is awaited: one round trip. With own windows to
  // place, the server is held from before they are asked until the picture is taken, so that
  // none of them moves, opens or closes in between; it serves the others again as soon as it has
  // read the requests, not once we have the answers.
  X11OwnWindows places(d.c, d.root, d.frameExtents);
  const bool hold = !own.isEmpty();
  if (hold) xcb_grab_server(d.c);
  places.ask(own);
  const std::optional<State::SharedRead> read = d.askShared(d.root, area);
  std::optional<xcb_get_image_cookie_t> plain;
  if (!read) plain = d.askPlain(d.root, area);
  const xcb_xfixes_get_cursor_image_cookie_t cursor = xcb_xfixes_get_cursor_image(d.c);
  if (hold) xcb_ungrab_server(d.c);
  xcb_flush(d.c);
  capture.picture = read ? d.takeShared(*read, area, 24) : RawPicture{d.takePlain(*plain, area, 24), false};
  Freed<xcb_xfixes_get_cursor_image_reply_t> reply{xcb_xfixes_get_cursor_image_reply(d.c, cursor, nullptr)};
  const QList<QRect> own_places = places.take();
  if (capture.picture.image.isNull()) return capture;
  capture.cursor = cursorOf(reply.p);
  for (const QRect& place : own_places) {
    const QRect in = place.intersected(area);
    if (!in.isEmpty()) capture.ownWindows.append(in.translated(-area.topLeft()));
  }
  return capture;
}

QImage X11WindowServer::captureWindow(uint32_t window) { return captureWindowAs(window, false).image; }

RawPicture X11WindowServer::captureWindowRaw(uint32_t window) { return captureWindowAs(window, true); }

RawPicture X11WindowServer::captureWindowAs(uint32_t window, bool raw) {
  if (window == 0) return {};
  int depth = 24;
  const QRect rect = d_->rectOf(window, &depth);
  if (rect.isEmpty()) return {};
  xcb_connection_t* c = d_->c;
  if (d_->redirected.insert(window).second)
    free(xcb_request_check(c, xcb_composite_redirect_window_checked(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  xcb_generic_error_t* error = xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, window, pixmap));
  if (error != nullptr) {
    // Unmapped: the window has no contents to name.
    free(error);
    return {};
  }
  const QRect own(0, 0, rect.width(), rect.height());
  RawPicture image = raw ? d_->readRaw(pixmap, own, depth) : RawPicture{d_->readDrawable(pixmap, own, depth), false};
  xcb_free_pixmap(c, pixmap);
  return image;
}

std::optional<QList<WindowInfo>> X11WindowServer::windowList() {
  State& d = *d_;
  const auto stackingCookie = d.askProperty(d.root, d.clientListStacking);
  const auto desktopCookie = d.askProperty(d.root, d.currentDesktop);
  QList<uint32_t> stacking = d.takeCardinals(stackingCookie);
  const QList<uint32_t> desktop = d.takeCardinals(desktopCookie);
  if (xcb_connection_has_error(d.c) != 0) return std::nullopt;
  std::reverse(stacking.begin(), stacking.end());
  QList<WindowInfo> list;
  for (uint32_t w : stacking) {
    if (std::optional<WindowInfo> info = d.infoOf(w, desktop.value(0), !desktop.isEmpty())) list.append(*info);
  }
  return list;
}

QRect X11WindowServer::windowRect(uint32_t window) { return window == 0 ? QRect() : d_->rectOf(window); }

std::optional<CursorImage> X11WindowServer::cursor() {
  xcb_connection_t* c = d_->c;
  Freed<xcb_xfixes_get_cursor_image_reply_t> r{
      xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr)};
  return cursorOf(r.p);
}

bool X11WindowServer::isWaylandSession() {
  return d_->xwayland || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace platform
