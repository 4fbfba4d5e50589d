// QVUpdaterView: the updater window's content: the logo, one status line, the progress bar with
// a spinner beside it, and Start and Stop. Start asks the delegate to start or resume the
// download and Stop to stop it; the download and the installation drive the texts, the bar and
// the button states. Texts begin with "检测到更新程序，下载更新文件 " in grey ("…安装更新文件 "
// once the file is here) and go on with a step, a percentage or an error in brackets, coloured
// by kind.
//
// The delegate is reached through QVUpdaterViewDelegate (the application delegate in the
// program), not owned. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/platform/appkit/button.h"
#include "app/platform/appkit/image_view.h"
#include "app/platform/appkit/progress_indicator.h"
#include "app/platform/appkit/text_field.h"
#include "app/platform/drawing/attributed_string.h"
#include "app/viewkit/views/qv_view.h"


class QVUpdaterViewDelegate {
 public:
  virtual ~QVUpdaterViewDelegate() = default;
  virtual bool startHttpRequestOperationWithUrl(const QString& url, const QString& file_path) = 0;
  virtual void stopHttpRequestOperationUpdaterUrl() = 0;
  virtual QString downloadUrl() const = 0;
  virtual QString defualtTargetFilePath() const = 0;
};

// A text field that shows an attributed text, run by run, in place of its plain string.
class QVStatusTextField : public platform::TextField {
  Q_OBJECT
 public:
  void setAttributedStringValue(const platform::AttributedString& text);
  const platform::AttributedString& attributedStringValue() const { return text_; }
  void drawRect(const platform::Rect& dirty) override;

 private:
  platform::AttributedString text_;
};

class QVUpdaterView : public QVView {
  Q_OBJECT
 public:
  static platform::Color greyColor();
  static platform::Color redColor();
  static platform::Color blueColor();

  ~QVUpdaterView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void initVariable() override { is_progress_running_ = false; }
  void installAllSubviews() override;
  void layoutAllSubviews() override;

  static QVStatusTextField* textLabelWithRect(const platform::Rect& rect);
  static platform::ProgressIndicator* progressIndicatorView(const platform::Rect& rect);
  // The percentage as the status line writes it ("50.00% ").
  static QString percentText(qint64 bytes, qint64 expected);

  void setDownloadedBytes(qint64 bytes, qint64 expected);
  void setDownloadedStatus(qint64 bytes, qint64 expected);
  void setDownloadedStatusEmpty();
  void setDownloadedStatusString(const QString& text);
  void setDownloadedStatusError(const QString& text);
  void setDownloadedStatusErrorCode(qint64 code);
  // Once the whole file is here the lead says so ("…安装更新文件"), until a new Start.
  void setInstalling(bool installing) { installing_ = installing; }
  bool installing() const { return installing_; }

  Q_INVOKABLE void startButtonDidPressed(const QVariant& sender = {});
  Q_INVOKABLE void cancelButtonDidPressed(const QVariant& sender = {});
  void startHttpRequestOperation(const QVariant& sender = {});
  void stopHttpRequestOperation(const QVariant& sender = {});
  void startAnimation(const QVariant& sender = {});
  void stopAnimation(const QVariant& sender = {});
  void stopButtonDidSuccess(const QVariant& sender = {});
  void stopButtonDidFailure(const QVariant& sender = {});
  void installNotification() {}
  void uninstallNotification() {}

  void setDelegate(QVUpdaterViewDelegate* delegate) { delegate_ = delegate; }
  bool isProgressRunning() const { return is_progress_running_; }
  platform::ImageView* logoView() const { return logo_; }
  QVStatusTextField* statusLabel() const { return status_; }
  platform::ProgressIndicator* progressLoaded() const { return bar_; }
  platform::ProgressIndicator* progressRunning() const { return spinner_; }
  platform::Button* startButton() const { return start_; }
  platform::Button* cancelButton() const { return stop_; }

 private:
  void showStatus(const QString& middle, const platform::Color& colour, bool bracketed);

  QPointer<platform::ImageView> logo_;
  QPointer<QVStatusTextField> status_;
  QPointer<platform::ProgressIndicator> bar_;
  QPointer<platform::ProgressIndicator> spinner_;
  QPointer<platform::Button> start_;
  QPointer<platform::Button> stop_;
  QVUpdaterViewDelegate* delegate_ = nullptr;
  bool is_progress_running_ = false;
  bool installing_ = false;
};
