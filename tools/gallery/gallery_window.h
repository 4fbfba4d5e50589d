// The view-kit gallery: one page per group of controls, each showing them at fixed frames in
// every state. peltrix-gallery shows it; peltrix-gallery --render writes
// every page as a PNG for review. Main thread only.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QListWidget;
namespace platform {
class Window;
}
class QStackedWidget;

namespace gallery {

struct GalleryPage {
  QString title;     // shown in the page list
  QString fileName;  // of its PNG, without ".png"
  std::function<QWidget*()> make;  // a new page, owned by the caller
};

// Every page, in the order of the list. A view-kit folder adds its page here.
std::vector<GalleryPage> galleryPages();

// The size every page is drawn at, so that renders are comparable.
inline constexpr int kPageWidth = 800;
inline constexpr int kPageHeight = 560;

class GalleryWindow : public QWidget {
  Q_OBJECT
 public:
  explicit GalleryWindow(QWidget* parent = nullptr);
  int pageCount() const;
  // The shown page's row in the list; showPage selects a row (out of range: nothing changes).
  int currentPage() const;
  void showPage(int row);

 private:
  QListWidget* list_ = nullptr;
  QStackedWidget* pages_ = nullptr;
};

// A new gallery window, owned by the caller: a
// window of the class "QVEventWindow" holding a GalleryWindow, centred and not yet shown. It
// opens on the last page, the newest one, which is the one under review.
QWidget* makeGalleryWindow();
// The same window opened on a page of the list (-1: the last).
platform::Window* makeGalleryWindowOnPage(int row);

// Draws one page offscreen at the page size.
QImage renderPage(const GalleryPage& page);
// Writes every page to folder/<fileName>.png; false with a message on the first failure.
bool renderAllPages(const QString& folder, QString* error);

}  // namespace gallery
