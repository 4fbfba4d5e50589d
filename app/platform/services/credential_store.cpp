/*
 * Stores named secrets in the desktop's secret service through qtkeychain, or in a hash in this
 * process. For the service store, each call queues a job on one shared job thread and blocks its
 * caller until the answer or the timeout. An answer other than success or a missing entry moves
 * that store to its memory fallback, and it does not go back. shared() hands out one store for the
 * process, which setShared() can replace.
 */
#include "app/platform/services/credential_store.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QThread>
#include <qt6keychain/keychain.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

#include "app/platform/foundation/log.h"

namespace platform {

namespace {

// Guards the slot and the making of the system store. Being a local static, it is ready even for
// callers that run during static initialisation.
std::mutex& sharedLock() {
  static std::mutex lock;
  return lock;
}

// Held through a pointer that is never freed: the store outlives every static that asks for it.
std::shared_ptr<CredentialStore>& sharedSlot() {
  static auto* slot = new std::shared_ptr<CredentialStore>();
  return *slot;
}

// One object for the whole process, so setShared() with null returns to the same store, with its
// fallback state and entries intact.
std::shared_ptr<CredentialStore>& systemStore() {
  static auto* store = new std::shared_ptr<CredentialStore>(std::make_shared<SecretServiceCredentialStore>());
  return *store;
}

}  // namespace

CredentialStore& CredentialStore::shared() {
  std::lock_guard<std::mutex> hold(sharedLock());
  if (!sharedSlot()) sharedSlot() = systemStore();
  // The reference does not keep the store alive. Once setShared() replaces it, it lives on only if
  // another shared_ptr holds it.
  return *sharedSlot();
}

void CredentialStore::setShared(std::shared_ptr<CredentialStore> store) {
  std::lock_guard<std::mutex> hold(sharedLock());
  sharedSlot() = store ? std::move(store) : systemStore();
}

// ---- Memory --------------------------------------------------------------------------------

struct MemoryCredentialStore::State {
  std::mutex lock;
  QHash<QString, QString> entries;
};

MemoryCredentialStore::MemoryCredentialStore() : state_(std::make_unique<State>()) {}
MemoryCredentialStore::~MemoryCredentialStore() = default;

bool MemoryCredentialStore::setSecret(const QString& name, const QString& secret) {
  std::lock_guard<std::mutex> hold(state_->lock);
  state_->entries.insert(name, secret);
  return true;
}

std::optional<QString> MemoryCredentialStore::secret(const QString& name) {
  std::lock_guard<std::mutex> hold(state_->lock);
  const auto found = state_->entries.constFind(name);
  // nullopt means no such entry, which callers can tell from an entry that holds an empty string.
  if (found == state_->entries.constEnd()) return std::nullopt;
  return *found;
}

bool MemoryCredentialStore::removeSecret(const QString& name) {
  std::lock_guard<std::mutex> hold(state_->lock);
  // Removing a name that is not there also succeeds, as it does in the service store.
  state_->entries.remove(name);
  return true;
}

// ---- Secret Service ------------------------------------------------------------------------

namespace {

enum class Operation { Read, Write, Delete };

struct Answer {
  // Starts as a failure, so an answer that no job filled in, such as a timeout, is never taken for
  // success.
  QKeychain::Error error = QKeychain::OtherError;
  QString text;
  QString reason;
};

// The one thread of every store's jobs: qtkeychain queues its jobs in one process-wide object
// that must stay on one thread. Made on first use and kept for the process.
QObject* jobThreadContext() {
  static QObject* context = [] {
    auto* thread = new QThread();
    thread->setObjectName(QStringLiteral("credential store"));
    auto* object = new QObject();
    // Moved before the thread starts, while it still belongs to the calling thread. Calls queued
    // to it before the event loop turns wait in its queue.
    object->moveToThread(thread);
    thread->start();
    return object;
  }();
  return context;
}

}  // namespace

struct SecretServiceCredentialStore::Impl {
  QString service;
  int timeoutMs = 0;
  std::atomic<bool> inMemory{false};
  MemoryCredentialStore memory;

  // Runs one job on the job thread and waits for its answer; no answer in time counts as no
  // service.
  Answer run(Operation operation, const QString& name, const QString& secret) {
    // Shared with the job's callback, because the job may finish after the caller has given up.
    // set_value() then still has a live promise, and the late result is dropped.
    auto promise = std::make_shared<std::promise<Answer>>();
    std::future<Answer> future = promise->get_future();
    // Copied so that the queued call does not touch this object, which may be gone by the time it
    // runs.
    const QString service_name = service;
    QMetaObject::invokeMethod(
        jobThreadContext(),
        [promise, operation, name, secret, service_name] {
          QKeychain::Job* job = nullptr;
          if (operation == Operation::Read) {
            job = new QKeychain::ReadPasswordJob(service_name);
          } else if (operation == Operation::Write) {
            auto* write = new QKeychain::WritePasswordJob(service_name);
            write->setTextData(secret);
            job = write;
          } else {
            job = new QKeychain::DeletePasswordJob(service_name);
          }
          // The job deletes itself after finishing, and nothing here keeps a pointer to it.
          job->setAutoDelete(true);
          // Without a keychain the job must fail, not fall back to qtkeychain's plain-text
          // storage. That failure is what leads to the memory store.
          job->setInsecureFallback(false);
          job->setKey(name);
          QObject::connect(job, &QKeychain::Job::finished, [promise](QKeychain::Job* done) {
            Answer answer;
            answer.error = done->error();
            answer.reason = done->errorString();
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done)) answer.text = read->textData();
            promise->set_value(answer);
          });
          job->start();
        },
        Qt::QueuedConnection);
    // Blocks the calling thread. A call made from the job thread itself would time out, since the
    // queued job could not start.
    if (future.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready) {
      Answer late;
      late.reason = QStringLiteral("no answer within %1 ms").arg(timeoutMs);
      return late;
    }
    return future.get();
  }

  // Whether the answer shows the service working; otherwise switches to memory (once, logged).
  bool reached(const Answer& answer) {
    // A missing entry still proves that the service answered.
    if (answer.error == QKeychain::NoError || answer.error == QKeychain::EntryNotFound) return true;
    bool expected = false;
    // Several callers may fail at the same moment. The exchange lets one of them log, and all of
    // them go on with memory.
    if (inMemory.compare_exchange_strong(expected, true)) {
      log(QStringLiteral("credential store: no secret service (%1); entries stay in this process's memory")
              .arg(answer.reason));
    }
    return false;
  }
};

SecretServiceCredentialStore::SecretServiceCredentialStore(const QString& service, int timeoutMs)
    : impl_(std::make_unique<Impl>()) {
  impl_->service = service;
  impl_->timeoutMs = timeoutMs;
}

SecretServiceCredentialStore::~SecretServiceCredentialStore() = default;

bool SecretServiceCredentialStore::inMemory() const { return impl_->inMemory.load(); }

bool SecretServiceCredentialStore::setSecret(const QString& name, const QString& secret) {
  if (!impl_->inMemory.load()) {
    const Answer answer = impl_->run(Operation::Write, name, secret);
    if (impl_->reached(answer)) return answer.error == QKeychain::NoError;
  }
  // Reached when the store is already in memory or has just switched, so the secret whose write
  // failed is kept here.
  return impl_->memory.setSecret(name, secret);
}

std::optional<QString> SecretServiceCredentialStore::secret(const QString& name) {
  if (!impl_->inMemory.load()) {
    const Answer answer = impl_->run(Operation::Read, name, QString());
    if (impl_->reached(answer)) {
      if (answer.error == QKeychain::NoError) return answer.text;
      return std::nullopt;
    }
  }
  // Entries written to the service earlier are not copied over, so after the switch only names set
  // since then are found.
  return impl_->memory.secret(name);
}

bool SecretServiceCredentialStore::removeSecret(const QString& name) {
  if (!impl_->inMemory.load()) {
    const Answer answer = impl_->run(Operation::Delete, name, QString());
    // A missing entry counts as removed.
    if (impl_->reached(answer)) return true;
  }
  return impl_->memory.removeSecret(name);
}

}  // namespace platform
