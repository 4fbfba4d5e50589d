#include "app/platform/foundation/http_request_operation.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslError>

#include <algorithm>
#include <cstdlib>

#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"

namespace platform {

namespace {
constexpr char kTimeoutSelector[] = "timedOut";
constexpr char kStageSelector[] = "stageTimedOut";

QNetworkAccessManager* shared_manager = nullptr;

// The name Linux keeps (15 bytes) of the manager's network thread, "QNetworkAccessManager thread".
constexpr char kNetworkThreadName[] = "QNetworkAccessM";

QByteArray taskName(const QString& task) {
  QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
  return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
}

QStringList networkThreads() {
  QStringList found;
  const QStringList tasks =
      QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& task : tasks) {
    if (taskName(task) == kNetworkThreadName) found << task;
  }
  return found;
}

// Run as the application object goes. Qt keeps a stopped request's connection, and a TLS
// handshake on it goes on in the manager's network thread: left running, that thread raced the
// application's end and OpenSSL's exit handlers (a crash at exit). Live replies are stopped, then
// the cached connections let go and the thread ended. Qt's wait for it returns before the thread
// has run its thread-local destructors, OpenSSL's among them, which free its per-thread random
// generators: main returning meanwhile lets OpenSSL's exit handler tear the library down first,
// and they leak. So the thread is also waited for until the system has let it go.
void endNetworkThread() {
  if (shared_manager == nullptr) return;
  const QList<QNetworkReply*> replies =
      shared_manager->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
  for (QNetworkReply* reply : replies) {
    if (reply->isRunning()) reply->abort();
  }
  const QStringList threads = networkThreads();
  shared_manager->clearConnectionCache();
  const QDeadlineTimer deadline(2000);
  for (const QString& task : threads) {
    while (taskName(task) == kNetworkThreadName && !deadline.hasExpired()) {
      // The thread may be blocked in a call it made to a reply here (a signal it waits on, such
      // as the handshake's): delivered, it can go on to its end.
      QCoreApplication::sendPostedEvents();
      QThread::usleep(200);
    }
  }
}
}  // namespace

HTTPRequestOperation::HTTPRequestOperation(const QNetworkRequest& request, const QByteArray& method,
                                           const QByteArray& body)
    : request_(request), method_(method.isEmpty() ? QByteArray("GET") : method), body_to_send_(body) {}

HTTPRequestOperation::~HTTPRequestOperation() {
  if (reply_ != nullptr) {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
  if (RunLoop* loop = RunLoop::main()) {
    loop->cancelPerforms(this, kTimeoutSelector);
    loop->cancelPerforms(this, kStageSelector);
  }
}

void HTTPRequestOperation::setCompletionBlock(Success success, Failure failure) {
  success_ = std::move(success);
  failure_ = std::move(failure);
}

void HTTPRequestOperation::setTimeoutInterval(double seconds) {
  timeout_s_ = seconds > 0 ? seconds : kDefaultTimeoutSeconds;
}

void HTTPRequestOperation::setStageTimeouts(double connect_s, double first_answer_s) {
  connect_s_ = std::max(0.0, connect_s);
  first_answer_s_ = std::max(0.0, first_answer_s);
}

QNetworkAccessManager& HTTPRequestOperation::manager() {
  if (shared_manager == nullptr) {
    shared_manager = new QNetworkAccessManager();  // lives until exit, as the main thread does
    shared_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    qAddPostRoutine(endNetworkThread);
  }
  return *shared_manager;
}

QSslConfiguration HTTPRequestOperation::sslConfiguration() {
  static const QSslConfiguration configuration = [] {
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    const char* extra = std::getenv("PELTRIX_EXTRA_CA_FILE");
    if (extra != nullptr && *extra != '\0') {
      const QList<QSslCertificate> certificates =
          QSslCertificate::fromPath(QFile::decodeName(extra), QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
      if (certificates.isEmpty()) {
        log(QStringLiteral("PELTRIX_EXTRA_CA_FILE holds no certificate: %1").arg(QFile::decodeName(extra)));
      } else {
        c.addCaCertificates(certificates);
      }
    }
    return c;
  }();
  return configuration;
}

void HTTPRequestOperation::start() {
  if (started_) return;
  started_ = true;
  QNetworkRequest request = request_;
  if (request.url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
    request.setSslConfiguration(sslConfiguration());
  }
  // The time-out runs on the application's clock, so tests move it; Qt's own stays off.
  request.setTransferTimeout(0);
  QNetworkReply* reply = body_to_send_.isEmpty() && method_ == "GET"
                             ? manager().get(request)
                             : manager().sendCustomRequest(request, method_, body_to_send_);
  reply_ = reply;
  connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
    if (idle_timeout_ && sent > uploaded_) armTimeout();
    reportProgress(sent, total, uploaded_, upload_progress_);
  });
  connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
    if (idle_timeout_ && received > downloaded_) armTimeout();
    reportProgress(received, total, downloaded_, download_progress_);
  });
  if (head_ || output_ != nullptr) connect(reply, &QNetworkReply::metaDataChanged, this, &HTTPRequestOperation::readHead);
  if (output_ != nullptr) connect(reply, &QNetworkReply::readyRead, this, &HTTPRequestOperation::readBody);
  connect(reply, &QNetworkReply::finished, this, &HTTPRequestOperation::finishReply);
  if (connect_s_ > 0 || first_answer_s_ > 0) {
    // The handshake done, the connection is up; the request out, the answer's wait begins; its
    // status line come, the stages are over and the overall time-out alone counts.
    connect(reply, &QNetworkReply::encrypted, this, [this] { armStage(0); });
    connect(reply, &QNetworkReply::requestSent, this, [this] {
      request_sent_ = true;
      if (!answer_begun_) armStage(first_answer_s_);
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
      answer_begun_ = true;
      armStage(0);
    });
    armStage(connect_s_);
  }
  // Verification errors are only told here; the reply's own error says no more than "handshake".
  connect(reply, &QNetworkReply::sslErrors, this,
          [this](const QList<QSslError>& errors) { certificate_refused_ = certificate_refused_ || !errors.isEmpty(); });
  armTimeout();
}

void HTTPRequestOperation::armTimeout() {
  RunLoop::main()->cancelPerforms(this, kTimeoutSelector);
  QPointer<HTTPRequestOperation> self(this);
  RunLoop::main()->perform(
      [self] {
        if (self != nullptr) self->timedOut();
      },
      handOverModes(), timeout_s_, this, kTimeoutSelector);
}

void HTTPRequestOperation::armStage(double seconds) {
  RunLoop::main()->cancelPerforms(this, kStageSelector);
  if (seconds <= 0) return;
  QPointer<HTTPRequestOperation> self(this);
  RunLoop::main()->perform(
      [self] {
        if (self != nullptr) self->timedOut();
      },
      handOverModes(), seconds, this, kStageSelector);
}

void HTTPRequestOperation::abortWith(const QString& error) {
  if (!abort_error_.isEmpty() || reply_ == nullptr) return;
  abort_error_ = error;
  reply_->abort();
}

void HTTPRequestOperation::readHead() {
  if (head_seen_ || reply_ == nullptr) return;
  const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) return;
  head_seen_ = true;
  status_ = status.toInt();
  headers_ = reply_->rawHeaderPairs();
  if (head_) {
    const Head head = head_;
    if (!head(*this)) abortWith(QStringLiteral("answer refused"));
  }
}

void HTTPRequestOperation::readBody() {
  if (reply_ == nullptr || !abort_error_.isEmpty()) return;
  readHead();
  // The body of an error status is kept for the failure path, not written out.
  if (status_ < 200 || status_ > 299) return;
  const QByteArray piece = reply_->readAll();
  if (!piece.isEmpty() && output_->write(piece) != piece.size()) abortWith(QStringLiteral("write error: ") + output_->errorString());
}

bool HTTPRequestOperation::isExecuting() const { return reply_ != nullptr; }

void HTTPRequestOperation::cancel() {
  if (finished_) return;
  cancelled_ = true;
  if (reply_ != nullptr) {
    reply_->abort();  // finished() follows at once and takes the failure path
  } else {
    end(false, QStringLiteral("cancelled"), Cause::kCancelled);
  }
}

void HTTPRequestOperation::reportProgress(qint64 done, qint64 total, qint64& reported, const Progress& progress) {
  // Qt ends with a (0, 0) report after the last real one: only growth is progress.
  const qint64 step = done - reported;
  if (step <= 0) return;
  reported = done;
  if (progress) {
    const Progress copy = progress;  // the block may replace itself
    copy(step, done, total);
  }
}

void HTTPRequestOperation::timedOut() {
  if (finished_ || reply_ == nullptr) return;
  timed_out_ = true;
  reply_->abort();
}

QByteArray HTTPRequestOperation::responseHeader(const QByteArray& name) const {
  for (const auto& [key, value] : headers_) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

void HTTPRequestOperation::finishReply() {
  QNetworkReply* reply = reply_;
  if (reply == nullptr) return;
  // What is left of a streamed body goes out before the reply is let go.
  if (output_ != nullptr && !cancelled_ && !timed_out_) readBody();
  reply_ = nullptr;
  reply->disconnect(this);
  reply->deleteLater();
  status_ = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  headers_ = reply->rawHeaderPairs();
  const bool streamed = output_ != nullptr && status_ >= 200 && status_ <= 299;
  body_ = streamed ? QByteArray() : reply->readAll();
  answer_ = body_;
  if (cancelled_) return end(false, QStringLiteral("cancelled"), Cause::kCancelled);
  if (!abort_error_.isEmpty()) return end(false, abort_error_, Cause::kAnswer);
  if (timed_out_) return end(false, QStringLiteral("timed out"), Cause::kTimedOut);
  // An HTTP error status is still an answer: its body goes to the failure path.
  const QNetworkReply::NetworkError error = reply->error();
  const bool http_error = error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownServerError;
  if (error != QNetworkReply::NoError && !(http_error && status_ != 0)) {
    return end(false, reply->errorString(), causeOf(error, certificate_refused_));
  }
  if (status_ < 200 || status_ > 299) return end(false, QStringLiteral("HTTP status %1").arg(status_), Cause::kAnswer);
  if (response_ == Response::kJSON) {
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(body_, &parse);
    if (parse.error != QJsonParseError::NoError || document.isNull()) {
      return end(false, QStringLiteral("JSON: %1").arg(parse.errorString()), Cause::kAnswer);
    }
    answer_ = document.toVariant();
  }
  end(true, {});
}

HTTPRequestOperation::Cause HTTPRequestOperation::causeOf(int network_error, bool certificate_refused) {
  if (certificate_refused) return Cause::kCertificate;
  switch (static_cast<QNetworkReply::NetworkError>(network_error)) {
    case QNetworkReply::ConnectionRefusedError: return Cause::kRefused;
    case QNetworkReply::TimeoutError: return Cause::kTimedOut;
    case QNetworkReply::HostNotFoundError: return Cause::kHostNotFound;
    default: return Cause::kTransport;
  }
}

void HTTPRequestOperation::end(bool ok, const QString& error, Cause cause) {
  if (finished_) return;
  finished_ = true;
  error_ = error;
  cause_ = ok ? Cause::kNone : (cause == Cause::kNone ? Cause::kTransport : cause);
  RunLoop::main()->cancelPerforms(this, kTimeoutSelector);
  RunLoop::main()->cancelPerforms(this, kStageSelector);
  // The callback may destroy this operation: run copies.
  if (ok) {
    Success success = std::move(success_);
    failure_ = nullptr;
    if (success) success(*this, answer_);
  } else {
    Failure failure = std::move(failure_);
    success_ = nullptr;
    if (failure) failure(*this, error);
  }
}

}  // namespace platform
