// What the coordinator shows and hands on through other subsystems: the banners of the main
// window, the hand-up notices, the short link, and the application's termination.
// Each is an interface installed on the coordinator. The banners are
// QVMeetingBanners from the start (tests may stand in for them); until the others are installed
// the coordinator passes no hand-up notice, fetches no link, and quits the Qt application on
// termination. The alerts are the view kit's alert window; QVAlertPresenter
// lets tests stand in for it. Main thread; installed objects are not owned.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <cstdint>
#include <functional>

#include "app/platform/drawing/color.h"
#include "app/viewkit/resources/base_font.h"

// The banners of the main window; each answers the banner's view, or nullptr when nothing shows.
class QVBannerService {
 public:
  virtual ~QVBannerService() = default;
  virtual QObject* showMainWindowAlertMessageNew(const QString& text) = 0;
  virtual QObject* showMainWindowAlertWarningNew(const QString& text) = 0;
  virtual QObject* showMainWindowAlertMessageNew(const QString& text, const QVBaseFontRef& font,
                                                 const platform::Color& textColor,
                                                 const platform::Color& backColor, double verticalAt,
                                                 double duration_s) = 0;
  // Closes the recorded main-window banner as its close button would, when it may.
  virtual void fadeOutAlertNormalMain(QObject* banner) = 0;
};

// Tests: the general alert of the coordinator: message, informative text, up to three buttons, the
// window (nullptr: the default one), sheet or modal. A modal alert returns once closed, after its
// completion has run with -1000, -1001, -1002 or 0.
class QVAlertPresenter {
 public:
  using Completion = std::function<void(qint64 code)>;
  virtual ~QVAlertPresenter() = default;
  virtual void showAlert(const QString& message, const platform::Color& messageColor, const QString& informative,
                         const platform::Color& informativeColor, const QStringList& buttons,
                         const Completion& completion, QObject* window, bool sheet) = 0;
  // Closes the open alerts showing `message`, each completion running with 0.
  virtual void closeAlerts(const QString& message) { (void)message; }
};

// QVHandUpViewController's updateHandUpInfoWithDictionary:.
class QVHandUpNoticeService {
 public:
  virtual ~QVHandUpNoticeService() = default;
  virtual void updateHandUpInfoWithDictionary() = 0;
};
