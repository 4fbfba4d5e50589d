// The download: GET of the update into the update folder with resume, then its signature.
#include <QtCore/QFileInfo>
#include <QtCore/QSysInfo>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkRequest>

#include "app/platform/foundation/http_request_operation.h"
#include "app/platform/foundation/log.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "updater/qv_app_delegate.h"
#include "updater/qv_range_info.h"
#include "updater/update_output.h"
#include "updater/yw_diagnosis_info.h"

using platform::HTTPRequestOperation;

namespace {

// Holds at most a signature's length; more fails the write, and so the fetch.
class SignatureOutput : public QIODevice {
 public:
  explicit SignatureOutput(QByteArray& bytes) : bytes_(bytes) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 length) override {
    // With 60 bytes held, 4 more make 64 and are taken; 5 more are refused whole, with none of
    // them appended.
    if (bytes_.size() + length > static_cast<qint64>(update_install::UpdateSignature::kSignatureLength)) {
      setErrorString(QStringLiteral("signature too long"));
      return -1;
    }
    bytes_.append(data, length);
    return length;
  }

 private:
  QByteArray& bytes_;
};

}  // namespace

QString QVAppDelegate::getUserAgent() {
  return QStringLiteral("%1/%2 (Mac OS X %3)")
      .arg(QStringLiteral("PeltrixUpdater"), YWDiagnosisInfo::shortVersion(), QSysInfo::kernelVersion());
}

// A null value leaves the field out, while an empty one that is not null is stored. insert()
// replaces an entry of the same name, so the fixed fields of requestWithMethod() win over the
// caller's.
void QVAppDelegate::setHeadField(const QString& name, const QString& value, QVariantMap& parameters) {
  if (!name.isEmpty() && !value.isNull()) parameters.insert(name, value);
}

QNetworkRequest QVAppDelegate::requestWithMethod(const QString&, const QString& url, QVariantMap parameters) const {
  QNetworkRequest request{QUrl(url)};
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  setHeadField(QStringLiteral("Connection"), QStringLiteral("Keep-Alive"), parameters);
  setHeadField(QStringLiteral("User-Agent"), getUserAgent(), parameters);
  setHeadField(QStringLiteral("Range"), QStringLiteral("bytes=%1").arg(QStringLiteral("0-")), parameters);
  for (auto it = parameters.begin(); it != parameters.end(); ++it) {
    request.setRawHeader(it.key().toLatin1(), it.value().toString().toUtf8());
  }
  return request;
}

// The offset to resume from, one byte short of the file's size: a finished file of 1000 bytes
// gives 999, so "bytes=999-" still has a byte to fetch, where "bytes=1000-" would start past the
// end and draw a 416. Missing, empty and one-byte files give 0, a full download.
qint64 QVAppDelegate::cachedSizeWithPath(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return 0;
  return std::max<qint64>(info.size() - 1, 0);
}

// Returns false with no callback when an argument is empty or an operation is still held. A file
// that cannot be opened also goes through downloadFailed(), so that the view leaves its running
// state.
bool QVAppDelegate::startHttpRequestOperationWithUrl(const QString& url, const QString& file_path) {
  if (url.isEmpty() || file_path.isEmpty() || request_operation_ != nullptr) return false;
  const qint64 offset = cachedSizeWithPath(file_path);
  read_cached_size_ = offset;
  QNetworkRequest request = requestWithMethod(QStringLiteral("GET"), url, {});
  if (offset != 0) request.setRawHeader("Range", QStringLiteral("bytes=%1-").arg(offset).toLatin1());
  output_ = std::make_unique<UpdateOutput>();
  if (!output_->openKeeping(file_path, offset)) {
    platform::log(QStringLiteral("cannot open the update file %1").arg(file_path));
    output_.reset();
    QVDispatchThreadHelp::callInMainThread([this] { downloadFailed(0); });
    return false;
  }
  auto operation = std::make_unique<HTTPRequestOperation>(request);
  operation->setOutputStream(output_.get());
  operation->setTimeoutCountsIdleTime(true);
  // Decides by the answer's head whether the body may go into the file. A resume at 999 takes a
  // 206 only if its Content-Range starts at 999; a missing or malformed header reads as -1 and is
  // refused, since bytes from another place would corrupt the archive.
  operation->setHeadBlock([this, offset](HTTPRequestOperation& op) {
    const int status = op.statusCode();
    if (status == 200 && offset != 0) {
      // The whole file came: it starts again.
      read_cached_size_ = 0;
      return output_->restart();
    }
    if (status == 206 && QVRangeInfo::contentRangeStart(op.responseHeader("Content-Range")) != offset) {
      platform::log(QStringLiteral("refused Content-Range: %1").arg(QString::fromLatin1(op.responseHeader("Content-Range"))));
      return false;
    }
    return true;
  });
  operation->setDownloadProgressBlock([this](qint64 bytes, qint64 received, qint64 announced) {
    // An error status's body is no part of the file.
    const int status = request_operation_ != nullptr ? request_operation_->statusCode() : 0;
    if (status != 0 && (status < 200 || status > 299)) return;
    total_bytes_read_ = read_cached_size_ + received;
    if (announced < 0) return;  // no length: the display stays where it was
    // Both counts cover this answer alone, so the kept part is added: 999 kept and 501 announced
    // make 1500.
    total_bytes_expected_ = read_cached_size_ + announced;
    platform::log(QStringLiteral("\nbytesRead: %1, totalBytesRead: %2, totalBytesExpectedToRead: %3")
                      .arg(bytes)
                      .arg(total_bytes_read_)
                      .arg(total_bytes_expected_));
    if (QVUpdaterView* view = updaterView()) view->setDownloadedBytes(total_bytes_read_, total_bytes_expected_);
  });
  operation->setCompletionBlock(
      [this](HTTPRequestOperation&, const QVariant&) {
        is_loading_ = false;
        platform::log(QStringLiteral("success: ok!"));
        digest_ = output_->finish();
        // Sets is_loading_ again for the second request, so Stop can cancel that one too.
        fetchSignature();
      },
      [this](HTTPRequestOperation& op, const QString& error) {
        is_loading_ = false;
        const int status = op.statusCode();
        platform::log(QStringLiteral("statusCode: %1").arg(status));
        output_->close();
        // The kept part does not fit the file on the server; if it stayed, the next Start would
        // ask for the same offset and fail again.
        if (status == 416) QFile::remove(target_file_path_);
        platform::log(QStringLiteral("responseString: \n%1").arg(loggable(error)));
        // A 2xx status here means the transfer failed after a good head, so 0 is passed on instead
        // of a code that reads as success: a broken 206 gives 0, a 404 gives 404.
        downloadFailed(status >= 200 && status <= 299 ? 0 : status);
      });
  // Set before start(), since the callbacks read the path, the flags and request_operation_.
  cancel_loading_ = false;
  target_file_path_ = file_path;
  request_operation_ = std::move(operation);
  bytes_offset_ = offset;
  total_bytes_read_ = offset;
  is_loading_ = true;
  request_operation_->start();
  return true;
}

void QVAppDelegate::fetchSignature() {
  signature_ = std::make_unique<QByteArray>();
  // The operation gets a raw pointer to this device, so the callbacks keep it alive by capturing
  // the shared one. It writes into *signature_, which must stay in place until the fetch ends.
  auto output = std::make_shared<SignatureOutput>(*signature_);
  QNetworkRequest request = requestWithMethod(QStringLiteral("GET"), signatureUrl(downloadUrl()), {});
  // A null value removes the Range field, so the signature is asked for whole.
  request.setRawHeader("Range", QByteArray());
  auto operation = std::make_unique<HTTPRequestOperation>(request);
  operation->setOutputStream(output.get());
  operation->setTimeoutCountsIdleTime(true);
  // The operation goes before the device (it is dropped in the callback, the device after it).
  operation->setCompletionBlock(
      [this, output](HTTPRequestOperation&, const QVariant&) {
        QVDispatchThreadHelp::callInMainThread([this, output] { downloadSucceeded(); });
      },
      [this, output](HTTPRequestOperation& op, const QString& error) {
        platform::log(QStringLiteral("signature: %1 %2").arg(op.statusCode()).arg(loggable(error)));
        // No answer: a network failure like the download's, resumed by Start. Any answer
        // without a signature leaves the archive unsigned, and the check refuses it.
        if (op.statusCode() == 0 || cancel_loading_) {
          QVDispatchThreadHelp::callInMainThread([this] { downloadFailed(0); });
        } else {
          // Drops what an error page or a broken transfer may have left.
          signature_->clear();
          QVDispatchThreadHelp::callInMainThread([this, output] { downloadSucceeded(); });
        }
      });
  // The previous operation is still running its callback: it goes on a later pass.
  request_operation_.release()->deleteLater();
  request_operation_ = std::move(operation);
  is_loading_ = true;
  request_operation_->start();
}

void QVAppDelegate::downloadSucceeded() {
  is_loading_ = false;
  if (request_operation_ != nullptr) request_operation_.release()->deleteLater();
  QFile signature(target_file_path_ + ".sig");
  if (signature.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    signature.write(signature_ != nullptr ? *signature_ : QByteArray());
    signature.close();
  }
  QVUpdaterView* view = updaterView();
  // With is_loading_ already false this comes back to stopHttpRequestOperationUpdaterUrl() without
  // cancelling anything, and stops the animation.
  view->stopHttpRequestOperation(QVariant());
  view->stopButtonDidSuccess(QVariant());
  const bool handed_over = installUpdateProductAndRelaunchProductApp();
  // While start_pending_ is set the outcome is not shown yet, so neither final text is written
  // here.
  if (!start_pending_) finishInstall(handed_over);
}

void QVAppDelegate::finishInstall(bool handed_over) {
  QVUpdaterView* view = updaterView();
  if (handed_over) {
    view->setDownloadedStatusString(QStringLiteral("安装成功"));
    return;
  }
  view->stopButtonDidFailure(QVariant());
  view->setDownloadedStatusError(QStringLiteral("安装失败"));
}

void QVAppDelegate::downloadFailed(int status) {
  is_loading_ = false;
  if (request_operation_ != nullptr) request_operation_.release()->deleteLater();
  QVUpdaterView* view = updaterView();
  view->stopHttpRequestOperation(QVariant());
  view->stopButtonDidFailure(QVariant());
  // After a Stop the status line keeps its last text, as a cancelled transfer is no error to show.
  if (!cancel_loading_) view->setDownloadedStatusErrorCode(status);
}

// cancel_loading_ is set before cancel(), so a failure callback run from inside that call already
// finds it. The operation is kept for the callback, and downloadFailed() releases it; when nothing
// is loading, a leftover one is dropped here.
void QVAppDelegate::stopHttpRequestOperationUpdaterUrl() {
  if (is_loading_ && request_operation_ != nullptr) {
    cancel_loading_ = true;
    request_operation_->cancel();
    return;
  }
  is_loading_ = false;
  if (request_operation_ != nullptr) request_operation_.release()->deleteLater();
}
