/*
 * Holds the table of gallery pages and the two ways to see them: a window with a list beside a
 * stack, and offscreen renders saved as PNG files. Both go through galleryPages and call the same
 * make functions, so a page added to the table appears in both. In the window, a list row and a
 * stack index are the same number, which lets the list's signal drive the stack directly.
 */
#include "tools/gallery/gallery_window.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "app/platform/appkit/class_registry.h"
#include "app/platform/appkit/window.h"
#include "tools/gallery/artwork_page.h"
#include "tools/gallery/attendee_list_page.h"
#include "tools/gallery/chat_page.h"
#include "tools/gallery/controls_page.h"
#include "tools/gallery/document_panel_page.h"
#include "tools/gallery/earlier_layout_page.h"
#include "tools/gallery/entry_page.h"
#include "tools/gallery/media_page.h"
#include "tools/gallery/meeting_layout_page.h"
#include "tools/gallery/meeting_window_page.h"
#include "tools/gallery/panels_page.h"
#include "tools/gallery/platform_page.h"
#include "tools/gallery/resources_page.h"
#include "tools/gallery/sharing_page.h"
#include "tools/gallery/telephony_page.h"
#include "tools/gallery/tool_bar_page.h"
#include "tools/gallery/video_page.h"
#include "tools/gallery/views_buttons_page.h"
#include "tools/gallery/windows_page.h"

namespace gallery {

// The order matters twice: it is the order of the list, and the last entry is the page
// makeGalleryWindow opens on. File names must differ, since renderAllPages would otherwise
// overwrite one picture with another.
std::vector<GalleryPage> galleryPages() {
  std::vector<GalleryPage> pages;
  pages.push_back({QStringLiteral("Platform"), QStringLiteral("platform"), &makePlatformPage});
  pages.push_back({QStringLiteral("Resources"), QStringLiteral("resources"), &makeResourcesPage});
  pages.push_back({QStringLiteral("Views and buttons"), QStringLiteral("views_buttons"), &makeViewsButtonsPage});
  pages.push_back({QStringLiteral("Controls"), QStringLiteral("controls"), &makeControlsPage});
  pages.push_back({QStringLiteral("Windows"), QStringLiteral("windows"), &makeWindowsPage});
  pages.push_back({QStringLiteral("Entry"), QStringLiteral("entry"), &makeEntryPage});
  pages.push_back({QStringLiteral("Panels"), QStringLiteral("panels"), &makePanelsPage});
  pages.push_back({QStringLiteral("Meeting window"), QStringLiteral("meeting_window"), &makeMeetingWindowPage});
  pages.push_back({QStringLiteral("Meeting window layout"), QStringLiteral("meeting_layout"), &makeMeetingLayoutPage});
  pages.push_back({QStringLiteral("Earlier layout"), QStringLiteral("earlier_layout"), &makeEarlierLayoutPage});
  pages.push_back({QStringLiteral("Tool bar"), QStringLiteral("tool_bar"), &makeToolBarPage});
  pages.push_back({QStringLiteral("Telephony"), QStringLiteral("telephony"), &makeTelephonyPage});
  pages.push_back({QStringLiteral("Attendee list"), QStringLiteral("attendee_list"), &makeAttendeeListPage});
  pages.push_back({QStringLiteral("Artwork"), QStringLiteral("artwork"), &makeArtworkPage});
  pages.push_back({QStringLiteral("Chat"), QStringLiteral("chat"), &makeChatPage});
  pages.push_back({QStringLiteral("Sharing"), QStringLiteral("sharing"), &makeSharingPage});
  pages.push_back({QStringLiteral("Media"), QStringLiteral("media"), &makeMediaPage});
  pages.push_back({QStringLiteral("Video"), QStringLiteral("video"), &makeVideoPage});
  pages.push_back({QStringLiteral("Document panel"), QStringLiteral("document_panel"), &makeDocumentPanelPage});
  pages.push_back({QStringLiteral("Document area"), QStringLiteral("document_area"), &makeDocumentAreaPage});
  return pages;
}

GalleryWindow::GalleryWindow(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Peltrix — view kit gallery"));
  auto* layout = new QHBoxLayout(this);
  // No margins: the pages sit right of the list at fixed places (the Xvfb tests click them).
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  list_ = new QListWidget(this);
  list_->setFixedWidth(180);
  pages_ = new QStackedWidget(this);
  layout->addWidget(list_);
  layout->addWidget(pages_);
  for (const GalleryPage& page : galleryPages()) {
    list_->addItem(page.title);
    // All pages are built here, when the window is made, not when they are first shown. A page
    // that alters shared state while being built must therefore put it back before the next one is
    // made.
    QWidget* shown = page.make();
    shown->setFixedSize(kPageWidth, kPageHeight);
    pages_->addWidget(shown);
  }
  // The placeholder goes into the stack but not into the list, so the stack has something to show
  // while pageCount still says 0.
  if (pages_->count() == 0) {
    auto* empty = new QLabel(QStringLiteral("No pages yet."), this);
    empty->setAlignment(Qt::AlignCenter);
    empty->setFixedSize(kPageWidth, kPageHeight);
    pages_->addWidget(empty);
  }
  // Works because the loop above adds one list item and one stack page per turn, in the same
  // order. Adding to just one of them would shift the pages that follow.
  connect(list_, &QListWidget::currentRowChanged, pages_, &QStackedWidget::setCurrentIndex);
  list_->setCurrentRow(0);
}

int GalleryWindow::pageCount() const { return list_->count(); }

// Gives -1 when no row is selected, as with an empty list.
int GalleryWindow::currentPage() const { return list_->currentRow(); }

void GalleryWindow::showPage(int row) {
  if (row >= 0 && row < list_->count()) {
    list_->setCurrentRow(row);
  }
}

QWidget* makeGalleryWindow() { return makeGalleryWindowOnPage(-1); }

platform::Window* makeGalleryWindowOnPage(int row) {
  auto* gallery = new GalleryWindow();
  // With 20 pages, -1 becomes row 19. A row past the end is ignored by showPage, so the window
  // then stays on the first page.
  gallery->showPage(row < 0 ? gallery->pageCount() - 1 : row);
  // Asked before the gallery is placed in the window: the list's 180 and the page's 800 make a
  // width of 980, so the content fits without cutting a page.
  const QSize size = gallery->sizeHint();
  platform::Window* window = platform::ClassRegistry::makeWindow(
      QStringLiteral("QVEventWindow"), platform::Rect(0, 0, size.width(), size.height()),
      platform::kWindowStyleMaskTitled | platform::kWindowStyleMaskClosable | platform::kWindowStyleMaskMiniaturizable |
          platform::kWindowStyleMaskResizable,
      platform::kBackingStoreBuffered, true);
  auto* layout = new QVBoxLayout(window->contentView());
  layout->setContentsMargins(0, 0, 0, 0);
  // Adding the gallery to the layout also makes it a child of the content view, which from then on
  // owns it.
  layout->addWidget(gallery);
  window->setTitle(gallery->windowTitle());
  window->center();
  return window;
}

QImage renderPage(const GalleryPage& page) {
  // A new page is made for the picture and destroyed on return, so a render does not depend on an
  // open gallery window.
  std::unique_ptr<QWidget> shown(page.make());
  shown->setFixedSize(kPageWidth, kPageHeight);
  // Must be set before show(). The page then goes through the normal showing steps, including its
  // layout, without appearing on the screen.
  shown->setAttribute(Qt::WA_DontShowOnScreen);
  shown->show();
  return shown->grab().toImage();
}

bool renderAllPages(const QString& folder, QString* error) {
  // mkpath makes missing parent folders too and succeeds when the folder is already there. error
  // is written without a check, so callers must pass a string.
  if (!QDir().mkpath(folder)) {
    *error = QStringLiteral("cannot make %1").arg(folder);
    return false;
  }
  for (const GalleryPage& page : galleryPages()) {
    const QString path = folder + "/" + page.fileName + ".png";
    // The first failure ends the run; pictures written before it stay in the folder.
    if (!renderPage(page).save(path, "PNG")) {
      *error = QStringLiteral("cannot write %1").arg(path);
      return false;
    }
  }
  return true;
}

}  // namespace gallery
