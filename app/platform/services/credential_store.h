// platform::CredentialStore: named secrets (passwords) kept outside the program's files. The
// shared store keeps them in the desktop's Secret Service (through qtkeychain), under the service
// "Peltrix" with the entry name as the account. When no secret service answers, the entries live
// in this process's memory only, and one warning line says so; nothing is ever written to a file.
// Tests put a MemoryCredentialStore in place of the shared one.
//
// Threads: every operation may be called from any thread; the Secret Service calls run on a
// worker thread of the store's own and the caller waits for their answer (a bounded wait).
#pragma once

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace platform {

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The process's store: the Secret Service one, made on first use, unless a test replaced it.
  static CredentialStore& shared();
  // Replaces the shared store; nullptr brings back the Secret Service one.
  static void setShared(std::shared_ptr<CredentialStore> store);

  // YES when stored (a store that fell back to memory answers YES as well).
  virtual bool setSecret(const QString& name, const QString& secret) = 0;
  // The secret, or nothing when the entry does not exist (or cannot be read).
  virtual std::optional<QString> secret(const QString& name) = 0;
  // YES when no entry of the name is left.
  virtual bool removeSecret(const QString& name) = 0;
};

// Entries in a map of this object: the tests' store, and the fallback of the Secret Service one.
class MemoryCredentialStore : public CredentialStore {
 public:
  MemoryCredentialStore();
  ~MemoryCredentialStore() override;
  bool setSecret(const QString& name, const QString& secret) override;
  std::optional<QString> secret(const QString& name) override;
  bool removeSecret(const QString& name) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The Secret Service through qtkeychain. The first call that finds no service reachable (no
// session bus, no provider of org.freedesktop.secrets, or no answer within `timeoutMs`) logs
// "credential store: no secret service (<reason>); entries stay in this process's memory" once and
// from then on serves every call from memory.
class SecretServiceCredentialStore : public CredentialStore {
 public:
  explicit SecretServiceCredentialStore(const QString& service = QStringLiteral("Peltrix"), int timeoutMs = 10000);
  ~SecretServiceCredentialStore() override;
  bool setSecret(const QString& name, const QString& secret) override;
  std::optional<QString> secret(const QString& name) override;
  bool removeSecret(const QString& name) override;
  // Whether the store has fallen back to memory.
  bool inMemory() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
