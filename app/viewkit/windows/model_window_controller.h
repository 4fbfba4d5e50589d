// The modal and sheet runners: QVModelWindowController runs a panel's window in the
// application's modal run loop (the start returns once the run has ended), QVSheetWindowController
// attaches it to a parent as a sheet (the start returns at once). Both put the view controller's
// view into the window as its content, the window sized to the view, and report the end once to a
// completion with the return code. The modal runner disables the window's standard buttons and
// hears the window's close: a close it did not start, a destroyed window or an application
// quitting while it runs ends the run with -1001, reported once.
//
// A runner is made by std::make_shared and owned by its holder (meeting_modal_controller.h);
// while a run is on it also keeps itself. The window and view controllers are not owned: the panel
// controller owns both and outlives its run. Main thread only.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"

class QVCoreViewController;

class QVPanelRunner : public QObject, public std::enable_shared_from_this<QVPanelRunner> {
  Q_OBJECT
 public:
  using Completion = std::function<void(qint64)>;
  ~QVPanelRunner() override;

  void initWithWindowContoller(platform::WindowController* windowController, QVCoreViewController* viewController);
  // A new view controller and window controller of the named classes, owned by the runner.
  void initWithClass(const QString& windowClass, const QString& viewClass, const platform::Rect& frame);

  virtual void setViewController(QVCoreViewController* viewController);
  virtual void setWindowController(platform::WindowController* windowController);
  QVCoreViewController* viewController() const;
  platform::WindowController* windowController() const { return window_controller_.data(); }
  platform::View* view() const;
  platform::Window* window() const;

  bool modelSheetWindowController(platform::Window* parent) { return modelSheetWindowController(parent, nullptr); }
  bool modelSheetWindowController(platform::Window* parent, Completion completion);
  void closeSheetWindowController(qint64 code);
  Q_INVOKABLE void closeButtonDidPressForStop(const QVariant& sender = {});
  Q_INVOKABLE void closeButtonDidPressForAbort(const QVariant& sender = {});
  Q_INVOKABLE void closeButtonDidPressForContinue(const QVariant& sender = {});
  Q_INVOKABLE void sheetWidnowDidEnd(platform::Window* window, qint64 returnCode, const QVariant& contextInfo);

  bool isModelState() const { return is_model_state_; }
  void setIsModelState(bool on) { is_model_state_ = on; }
  QString viewClass() const { return view_class_; }
  QString windowClass() const { return window_class_; }
  platform::Window* modelForWindow() const { return model_for_window_.data(); }
  const Completion& completionHandler() const { return completion_handler_; }

 protected:
  virtual bool begin(platform::Window* parent, Completion completion) = 0;
  virtual void end(platform::Window* parent, qint64 code) = 0;
  // Records the start (state on, parent, completion, in that order).
  void enter(platform::Window* parent, Completion completion);

 private:
  void install();

  bool is_model_state_ = false;
  QString view_class_;
  QString window_class_;
  QPointer<platform::Window> model_for_window_;
  QPointer<QVCoreViewController> view_controller_;
  QPointer<platform::WindowController> window_controller_;
  Completion completion_handler_;
  std::unique_ptr<QObject> owned_view_controller_;
  std::unique_ptr<QObject> owned_window_controller_;
};

class QVModelWindowController : public QVPanelRunner {
  Q_OBJECT
 public:
  ~QVModelWindowController() override;
  void setWindowController(platform::WindowController* windowController) override;
  bool beginModalForWindow(platform::Window* parent, Completion completion);
  void closeSheetWindow(platform::Window* parent, qint64 code);
  void endModalForWindow(platform::Window* parent, qint64 code) { closeSheetWindow(parent, code); }
  void endModalForWindow(platform::Window* parent) { closeSheetWindow(parent, platform::kModalResponseStop); }
  // The window's close: a run still on ends with -1001.
  void windowWillClose(const platform::Notification& n);

 protected:
  bool begin(platform::Window* parent, Completion completion) override {
    return beginModalForWindow(parent, std::move(completion));
  }
  void end(platform::Window* parent, qint64 code) override { endModalForWindow(parent, code); }

 private:
  void watchClose();
  void abortRun();
  QPointer<platform::Window> watched_;
};

class QVSheetWindowController : public QVPanelRunner {
  Q_OBJECT
 public:
  bool beginSheetForWindow(platform::Window* parent, Completion completion);
  void closeSheetWindow(platform::Window* parent, qint64 code);
  void endSheetForWindow(platform::Window* parent, qint64 code) { closeSheetWindow(parent, code); }
  void endSheetForWindow(platform::Window* parent) { closeSheetWindow(parent, platform::kModalResponseStop); }

 protected:
  bool begin(platform::Window* parent, Completion completion) override {
    return beginSheetForWindow(parent, std::move(completion));
  }
  void end(platform::Window* parent, qint64 code) override { endSheetForWindow(parent, code); }
};
