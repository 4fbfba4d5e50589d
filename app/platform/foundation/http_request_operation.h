// platform::HTTPRequestOperation: one HTTP request over the main thread's QNetworkAccessManager,
// with a success and a failure callback, upload and download progress, start and cancel, the
// response status and the answer as raw bytes or as parsed JSON.
//
// Success is a 2xx status (and, for JSON, a body that parses); anything else, a transport error,
// the time-out (60 s unless the request sets its own, counted on platform::Clock; a connection
// and a first answer may have limits of their own within it) and cancel end
// in the failure callback, which still finds the status and the body on the operation. Exactly
// one of the two callbacks runs, once. HTTPS validates the chain and the host name with Qt's
// default configuration, never switched off; the PEM certificates of the file named by
// PELTRIX_EXTRA_CA_FILE are trusted besides the system's (read once per process).
//
// Large answers go to an output device instead (setOutputStream): each piece is written as it
// arrives and nothing is kept; a write error fails the operation. A head block sees the status
// and headers before the first body byte and may refuse the answer (a failure). With an idle
// time-out the time counts from the last byte moved, not from the start.
//
// Main thread only: made, started, cancelled and destroyed there, and every callback runs there
// (a callback may drop its operation). The caller owns the operation; destroying a running one
// cancels it silently (no callback).
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtNetwork/QNetworkRequest>

#include <functional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QSslConfiguration;

namespace platform {

class HTTPRequestOperation : public QObject {
  Q_OBJECT
 public:
  enum class Response { kRaw, kJSON };
  // Why an operation failed, as far as the transport can tell: a refused connection or a
  // certificate that failed verification prove the network itself is up.
  enum class Cause { kNone, kCancelled, kTimedOut, kRefused, kHostNotFound, kCertificate, kAnswer, kTransport };
  // The answer: the body's bytes (QByteArray) for kRaw, the parsed document (QVariantMap or
  // QVariantList) for kJSON.
  using Success = std::function<void(HTTPRequestOperation& operation, const QVariant& answer)>;
  using Failure = std::function<void(HTTPRequestOperation& operation, const QString& error)>;
  // Bytes moved since the last report, in all, and expected in all (-1 when unknown).
  using Progress = std::function<void(qint64 bytes, qint64 total_bytes, qint64 total_bytes_expected)>;
  // Status and headers are on the operation; false refuses the answer.
  using Head = std::function<bool(HTTPRequestOperation& operation)>;

  static constexpr double kDefaultTimeoutSeconds = 60.0;

  // `method` is sent as given ("GET", "POST", ...); `body` goes with it when not empty.
  explicit HTTPRequestOperation(const QNetworkRequest& request, const QByteArray& method = "GET",
                                const QByteArray& body = {});
  ~HTTPRequestOperation() override;

  void setCompletionBlock(Success success, Failure failure);
  void setUploadProgressBlock(Progress progress) { upload_progress_ = std::move(progress); }
  void setDownloadProgressBlock(Progress progress) { download_progress_ = std::move(progress); }
  void setResponse(Response kind) { response_ = kind; }
  // Not owned; must outlive the operation's run. The body then never reaches responseData().
  void setOutputStream(QIODevice* device) { output_ = device; }
  void setHeadBlock(Head head) { head_ = std::move(head); }
  // The time-out counts from the last byte sent or received instead of from the start.
  void setTimeoutCountsIdleTime(bool idle) { idle_timeout_ = idle; }
  // Seconds; 0 or less restores the default.
  void setTimeoutInterval(double seconds);
  // Limits of their own, inside the overall time-out, for a server that stays silent: the
  // connection up (its TLS handshake done, for HTTPS) within `connect_s` of the start, then the
  // answer's status line within `first_answer_s` of the request going out. Either ends as the
  // time-out does (kTimedOut). 0, the default, leaves that stage to the overall time-out.
  void setStageTimeouts(double connect_s, double first_answer_s);
  // The request is out and its status line has not come yet.
  bool isAwaitingAnswer() const { return request_sent_ && !answer_begun_; }
  double timeoutInterval() const { return timeout_s_; }

  // Sends the request; a second start does nothing.
  void start();
  // Aborts a running request; its failure callback runs with "cancelled". Nothing after the end.
  void cancel();

  bool isExecuting() const;
  bool isFinished() const { return finished_; }
  bool isCancelled() const { return cancelled_; }
  const QNetworkRequest& request() const { return request_; }
  QByteArray method() const { return method_; }
  // 0 until an answer with a status came.
  int statusCode() const { return status_; }
  QByteArray responseData() const { return body_; }
  QByteArray responseHeader(const QByteArray& name) const;
  // The parsed answer of a successful kJSON operation, else the bytes.
  QVariant responseObject() const { return answer_; }
  QString errorString() const { return error_; }
  // kNone until the operation failed.
  Cause failureCause() const { return cause_; }

  // The shared manager of the main thread; its network thread is ended as the application object goes.
  static QNetworkAccessManager& manager();
  // Qt's default TLS configuration plus the certificates of PELTRIX_EXTRA_CA_FILE.
  static QSslConfiguration sslConfiguration();

 private:
  void finishReply();
  void timedOut();
  void armTimeout();
  void armStage(double seconds);
  void readBody();
  void readHead();
  void abortWith(const QString& error);
  void reportProgress(qint64 done, qint64 total, qint64& reported, const Progress& progress);
  void end(bool ok, const QString& error, Cause cause = Cause::kNone);
  static Cause causeOf(int network_error, bool certificate_refused);

  QNetworkRequest request_;
  QByteArray method_;
  QByteArray body_to_send_;
  Response response_ = Response::kRaw;
  double timeout_s_ = kDefaultTimeoutSeconds;
  double connect_s_ = 0;
  double first_answer_s_ = 0;
  bool request_sent_ = false;
  bool answer_begun_ = false;
  Success success_;
  Failure failure_;
  Progress upload_progress_;
  Progress download_progress_;
  Head head_;
  QIODevice* output_ = nullptr;
  bool idle_timeout_ = false;
  bool head_seen_ = false;
  QString abort_error_;
  QPointer<QNetworkReply> reply_;
  qint64 uploaded_ = 0;
  qint64 downloaded_ = 0;
  bool started_ = false;
  bool finished_ = false;
  bool cancelled_ = false;
  bool timed_out_ = false;
  bool certificate_refused_ = false;
  Cause cause_ = Cause::kNone;
  int status_ = 0;
  QByteArray body_;
  QList<QPair<QByteArray, QByteArray>> headers_;
  QVariant answer_;
  QString error_;
};

}  // namespace platform
