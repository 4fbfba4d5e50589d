// The download: the update's signature, then GET of the update into the update folder with resume.
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSysInfo>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkRequest>

#include <cerrno>
#include <utility>

#include "app/platform/foundation/http_request_operation.h"
#include "app/platform/foundation/log.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "updater/updater_app_delegate.h"
#include "updater/qv_range_info.h"
#include "updater/update_causes.h"
#include "updater/update_output.h"
#include "updater/updater_diagnosis_info.h"

using platform::HTTPRequestOperation;

namespace {

// Holds at most a signature's length; more fails the write, and so the fetch.
class SignatureOutput : public QIODevice {
 public:
  // The array is borrowed, so it has to outlive every write. The device opens itself, ready to be
  // handed to an operation.
  explicit SignatureOutput(QByteArray& bytes) : bytes_(bytes) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 length) override {
    // A piece that would pass the limit is refused whole: with one byte of room left, two arriving
    // bytes add nothing and fail the write.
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

QString UpdaterAppDelegate::getUserAgent() {
  return QStringLiteral("%1/%2 (Mac OS X %3)")
      .arg(QStringLiteral("PeltrixUpdater"), UpdaterDiagnosisInfo::shortVersion(), QSysInfo::kernelVersion());
}

void UpdaterAppDelegate::setHeadField(const QString& name, const QString& value, QVariantMap& parameters) {
  // Only a null value is skipped; an empty string that is not null still becomes a field.
  if (!name.isEmpty() && !value.isNull()) parameters.insert(name, value);
}

QNetworkRequest UpdaterAppDelegate::requestWithMethod(const QString&, const QString& url, QVariantMap parameters) const {
  QNetworkRequest request{QUrl(url)};
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  // These defaults are inserted after the caller's fields and replace those of the same name. A
  // caller that needs another value must set it on the returned request, as both fetches do with
  // Range.
  setHeadField(QStringLiteral("Connection"), QStringLiteral("Keep-Alive"), parameters);
  setHeadField(QStringLiteral("User-Agent"), getUserAgent(), parameters);
  setHeadField(QStringLiteral("Range"), QStringLiteral("bytes=%1").arg(QStringLiteral("0-")), parameters);
  for (auto it = parameters.begin(); it != parameters.end(); ++it) {
    request.setRawHeader(it.key().toLatin1(), it.value().toString().toUtf8());
  }
  return request;
}

qint64 UpdaterAppDelegate::cachedSizeWithPath(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return 0;
  // One byte less than the file holds, so that even a complete file leaves something to ask for:
  // 1000 bytes on disk give 999 and the request "bytes=999-". Files of 0 or 1 byte give 0, a
  // download from the start.
  return std::max<qint64>(info.size() - 1, 0);
}

bool UpdaterAppDelegate::startHttpRequestOperationWithUrl(const QString& url, const QString& file_path) {
  // An operation that still exists blocks a second start, so each end of a fetch must let go of
  // request_operation_ before Start can work again.
  if (url.isEmpty() || file_path.isEmpty() || request_operation_ != nullptr) return false;
  cancel_loading_ = false;
  handed_over_ = false;
  last_failure_.clear();
  if (QVUpdaterView* view = updaterView()) view->setInstalling(false);
  target_file_path_ = file_path;
  // The signature first: a missing or malformed one costs no download. A resume keeps the one
  // fetched for it.
  if (signature_ == nullptr || signature_url_ != url || !QFileInfo::exists(file_path + ".sig")) {
    // True here means only that the signature fetch has begun; its completion calls
    // startArchiveDownload.
    fetchSignature(url, file_path);
    return true;
  }
  return startArchiveDownload(url, file_path);
}

qint64 UpdaterAppDelegate::recordedLength(const QString& file_path) {
  QFile record(file_path + ".length");
  bool number = false;
  // The read is capped at 24 bytes, enough for any 64-bit number with white space around it. A
  // missing record, other text, zero or a negative number all give -1.
  const qint64 length = record.open(QIODevice::ReadOnly) ? record.read(24).trimmed().toLongLong(&number) : -1;
  return number && length > 0 ? length : -1;
}

void UpdaterAppDelegate::removeDownload(const QString& file_path) {
  removePart(file_path);
  QFile::remove(file_path + ".sig");
}

void UpdaterAppDelegate::removePart(const QString& file_path) {
  QFile::remove(file_path);
  QFile::remove(file_path + ".length");
}

bool UpdaterAppDelegate::isResumablePart(const QString& file_path) {
  const QFileInfo part(file_path);
  // With no usable record the limit is -1, which no size is below, so the file is not resumable. A
  // missing signature fails too, because its size reads as 0.
  return part.isFile() && part.size() > 0 && part.size() < recordedLength(file_path) &&
         QFileInfo(file_path + ".sig").size() == static_cast<qint64>(update_install::UpdateSignature::kSignatureLength);
}

bool UpdaterAppDelegate::startArchiveDownload(const QString& url, const QString& file_path) {
  const qint64 offset = cachedSizeWithPath(file_path);
  // The recorded size matters only for a resume; -1 switches off the comparison in the head block.
  const qint64 recorded = offset != 0 ? recordedLength(file_path) : -1;
  read_cached_size_ = offset;
  QNetworkRequest request = requestWithMethod(QStringLiteral("GET"), url, {});
  if (offset != 0) request.setRawHeader("Range", QStringLiteral("bytes=%1-").arg(offset).toLatin1());
  // One output for the run: a resume goes on from its digest.
  if (output_ == nullptr) output_ = std::make_unique<UpdateOutput>();
  if (!output_->openKeeping(file_path, offset)) {
    // errno is copied before the log call, which could change it.
    const int error = errno;
    platform::log(QStringLiteral("cannot open the update file %1").arg(file_path));
    last_failure_ = update_causes::ofErrno(error != 0 ? error : EIO);
    QVDispatchThreadHelp::callInMainThread([this] { downloadFailed(-1); });
    return false;
  }
  if (output_->readBack() > 0) platform::log(QStringLiteral("read back %1 kept bytes").arg(output_->readBack()));
  auto operation = std::make_unique<HTTPRequestOperation>(request);
  // The operation gets a bare pointer, so output_ must stay alive as long as the operation does.
  // Keeping it as a member also preserves the digest between attempts.
  operation->setOutputStream(output_.get());
  operation->setTimeoutCountsIdleTime(true);
  operation->setHeadBlock([this, offset, recorded, file_path](HTTPRequestOperation& op) {
    const int status = op.statusCode();
    const QByteArray range = op.responseHeader("Content-Range");
    // On a 206 Content-Length covers only the rest, so the full size comes from Content-Range: for
    // "bytes 999-1999/2000" the length is 1001 but the total is 2000.
    const qint64 total = status == 206 ? QVRangeInfo::contentRangeTotal(range) : op.responseHeader("Content-Length").toLongLong();
    if (status == 200 && offset != 0) {
      // The whole file came: it starts again.
      read_cached_size_ = 0;
      // restart() empties the file and its digest together; without it the full body would be
      // added behind the kept bytes. The zero above makes progress count from the start as well.
      if (!output_->restart()) return false;
    } else if (status == 206 && QVRangeInfo::contentRangeStart(range) != offset) {
      // A body that starts at any other offset would leave a gap or a repeat in the file, since it
      // is written straight after the kept bytes.
      platform::log(QStringLiteral("refused Content-Range: %1").arg(QString::fromLatin1(range)));
      return false;
    } else if (status == 206 && recorded > 0 && total != recorded) {
      // Of another archive under the same name, though signed alike: the kept part is no part of it.
      platform::log(QStringLiteral("the archive has %1 bytes, the kept part's had %2: it starts again").arg(total).arg(recorded));
      // Read by the failure block below, which then starts again by itself instead of reporting an
      // error.
      restart_from_zero_ = true;
      return false;
    }
    // Its size, for a resume by a later run.
    if ((status == 200 || status == 206) && total > 0) {
      // Failing to write this record does not stop the download. A later run will then not take
      // the file for a resumable part, while a resume within this run needs only the file's size.
      QFile record(file_path + ".length");
      if (record.open(QIODevice::WriteOnly | QIODevice::Truncate)) record.write(QByteArray::number(total));
    }
    return true;
  });
  operation->setDownloadProgressBlock([this](qint64 bytes, qint64 received, qint64 announced) {
    // An error status's body is no part of the file.
    const int status = request_operation_ != nullptr ? request_operation_->statusCode() : 0;
    if (status != 0 && (status < 200 || status > 299)) return;
    total_bytes_read_ = read_cached_size_ + received;
    if (announced < 0) return;  // no length: the display stays where it was
    // Both counts cover this answer alone, so the kept bytes are added: 999 kept and 1001
    // announced show a total of 2000. After a full 200 answer the kept count is 0.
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
        // finish() closes the file and adds the held last byte to the digest, so it has to come
        // before the installation that downloadSucceeded starts.
        digest_ = output_->finish();
        QVDispatchThreadHelp::callInMainThread([this] { downloadSucceeded(); });
      },
      [this, url](HTTPRequestOperation& op, const QString& error) {
        is_loading_ = false;
        const int status = op.statusCode();
        platform::log(QStringLiteral("statusCode: %1").arg(status));
        // Closing comes before any removal or new attempt on the same path. The write error
        // survives it and is read further down.
        output_->close();
        // The exchange is evaluated first, so the flag is cleared even when the user has stopped
        // the download and cannot affect a later attempt.
        if (std::exchange(restart_from_zero_, false) && !cancel_loading_) {
          QVDispatchThreadHelp::callInMainThread([this, url] {
            // The old operation is released before a new one takes its place, and deleted later
            // because its own callback may still be running.
            if (request_operation_ != nullptr) request_operation_.release()->deleteLater();
            removePart(target_file_path_);
            // With the part gone the offset is 0 and no recorded size is compared, so this restart
            // cannot set the flag again and loop.
            startArchiveDownload(url, target_file_path_);
          });
          return;
        }
        // The server has no bytes at the requested offset, so the kept part is useless; the next
        // Start begins from nothing.
        if (status == 416) removePart(target_file_path_);
        platform::log(QStringLiteral("responseString: \n%1").arg(loggable(error)));
        const int disk = output_->writeErrno();
        if (disk != 0) {
          last_failure_ = update_causes::ofErrno(disk);
          platform::log(QStringLiteral("the update file could not be written: %1").arg(last_failure_));
        }
        // Maps the end to downloadFailed's codes: a disk error gives -1, a 206 that broke off
        // gives 0 and reads as a lost connection, and a 404 stays 404.
        const int shown = disk != 0 ? -1 : (status >= 200 && status <= 299 ? 0 : status);
        QVDispatchThreadHelp::callInMainThread([this, shown] { downloadFailed(shown); });
      });
  target_file_path_ = file_path;
  // The operation and the loading state are in place before start(), so a callback that comes
  // early finds them.
  request_operation_ = std::move(operation);
  bytes_offset_ = offset;
  total_bytes_read_ = offset;
  is_loading_ = true;
  request_operation_->start();
  return true;
}

void UpdaterAppDelegate::fetchSignature(const QString& url, const QString& file_path) {
  signature_ = std::make_unique<QByteArray>();
  // The address stays empty until the signature is complete and on disk, so an interrupted fetch
  // is never taken for a kept signature.
  signature_url_.clear();
  auto output = std::make_shared<SignatureOutput>(*signature_);
  QNetworkRequest request = requestWithMethod(QStringLiteral("GET"), signatureUrl(url), {});
  // A null value removes the default Range header, so the signature is requested as a plain whole
  // file.
  request.setRawHeader("Range", QByteArray());
  auto operation = std::make_unique<HTTPRequestOperation>(request);
  operation->setOutputStream(output.get());
  operation->setTimeoutCountsIdleTime(true);
  // The operation goes before the device (it is dropped in the callback, the device after it).
  operation->setCompletionBlock(
      [this, output, url, file_path](HTTPRequestOperation&, const QVariant&) {
        is_loading_ = false;
        QVDispatchThreadHelp::callInMainThread([this, output, url, file_path] {
          if (request_operation_ != nullptr) request_operation_.release()->deleteLater();
          // Only a short answer can fail here, since SignatureOutput has already refused a longer
          // one.
          if (static_cast<size_t>(signature_->size()) != update_install::UpdateSignature::kSignatureLength) {
            platform::log(QStringLiteral("update refused: the signature has %1 bytes").arg(signature_->size()));
            signature_.reset();
            return refuse(QString::fromUtf8(update_causes::kBadSignature));
          }
          // The old signature is compared before the file is opened again for truncation, which
          // would destroy it.
          QFile signature(file_path + ".sig");
          // A part kept under another signature is of another archive.
          if (signature.open(QIODevice::ReadOnly) && signature.readAll() != *signature_) {
            platform::log(QStringLiteral("the kept part is of another archive: it goes"));
            removePart(file_path);
          }
          signature.close();
          // The signature goes to disk before the archive starts: isResumablePart needs it in the
          // next run, and a later Start in this run fetches it again if the file is missing.
          if (!signature.open(QIODevice::WriteOnly | QIODevice::Truncate) || signature.write(*signature_) != signature_->size()) {
            signature_.reset();
            last_failure_ = update_causes::ofErrno(errno != 0 ? errno : EIO);
            return downloadFailed(-1);
          }
          signature.close();
          signature_url_ = url;
          // Stop may have come while the signature was arriving. It is already stored by now, so
          // the next Start goes straight to the archive.
          if (cancel_loading_) return downloadFailed(0);
          startArchiveDownload(url, file_path);
        });
      },
      [this, output](HTTPRequestOperation& op, const QString& error) {
        is_loading_ = false;
        const int status = op.statusCode();
        platform::log(QStringLiteral("signature: %1 %2").arg(status).arg(loggable(error)));
        QVDispatchThreadHelp::callInMainThread([this, output, status] {
          signature_.reset();
          // No answer (or Stop): a network failure like the download's, retried by Start. An
          // answer without a signature, or one too long to be one, refuses the update.
          if (status == 0 || cancel_loading_) return downloadFailed(0);
          platform::log(QStringLiteral("update refused: no signature"));
          // refuse() is reached without downloadFailed, which otherwise lets go of the operation,
          // so that is done here.
          if (request_operation_ != nullptr) request_operation_.release()->deleteLater();
          // A 2xx status in the failure path means that an answer came but was not accepted, such
          // as one too long; a 404 means that there is no signature.
          const bool malformed = status >= 200 && status <= 299;
          refuse(QString::fromUtf8(malformed ? update_causes::kBadSignature : update_causes::kNoSignature));
        });
      });
  request_operation_ = std::move(operation);
  is_loading_ = true;
  request_operation_->start();
}

void UpdaterAppDelegate::downloadSucceeded() {
  is_loading_ = false;
  if (request_operation_ != nullptr) request_operation_.release()->deleteLater();
  QVUpdaterView* view = updaterView();
  view->stopHttpRequestOperation(QVariant());
  view->stopButtonDidSuccess(QVariant());
  const bool handed_over = installUpdateProductAndRelaunchProductApp();
  // While the new program's start is being watched the outcome is still open, so success is not
  // shown yet.
  if (handed_over && !start_pending_) finishInstall(true);
}

void UpdaterAppDelegate::finishInstall(bool handed_over) {
  if (!handed_over) return;  // refuse() said why
  updaterView()->setDownloadedStatusString(QStringLiteral("安装成功"));
}

// -1: the cause is in last_failure_ (the disk); 0: no answer; else the server's status.
void UpdaterAppDelegate::downloadFailed(int status) {
  is_loading_ = false;
  if (request_operation_ != nullptr) request_operation_.release()->deleteLater();
  QVUpdaterView* view = updaterView();
  view->stopHttpRequestOperation(QVariant());
  view->stopButtonDidFailure(QVariant());
  // A stop by the user resets the buttons above but is not reported as a failure.
  if (cancel_loading_) return;
  if (status == 0) last_failure_ = QString::fromUtf8(update_causes::kConnectionLost);
  if (status > 0) last_failure_ = update_causes::ofStatus(status);
  view->setDownloadedStatusError(last_failure_);
}

void UpdaterAppDelegate::stopHttpRequestOperationUpdaterUrl() {
  if (is_loading_ && request_operation_ != nullptr) {
    // Set before cancel(), so that the failure callback already sees the stop. The operation is
    // kept here and let go in downloadFailed.
    cancel_loading_ = true;
    request_operation_->cancel();
    return;
  }
  // Nothing is running, so no callback will come to tidy up; a finished operation still held is
  // dropped here.
  is_loading_ = false;
  if (request_operation_ != nullptr) request_operation_.release()->deleteLater();
}
