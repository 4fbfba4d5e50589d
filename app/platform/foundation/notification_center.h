// platform::NotificationCenter: notifications with string names, an object (a QVariant, usually
// a QVariantMap) and a QVariantMap userInfo. Observers are (QObject*, member function or
// callback), optionally filtered by name and object. Delivery is synchronous, on the posting
// thread, in registration order. Adding or removing observers during delivery is safe (an
// observer added then hears the next post; one removed then hears nothing more), and an
// observer drops out when its QObject dies. Any thread; an observer that lives on another
// thread than the poster must be thread-safe itself.
//
// Names are data: notification names live in namespaces of constants, ':' written '_', e.g.
//   namespace QVNotif { inline constexpr char meetingWindow_windowWillMove_[] = "meetingWindow_windowWillMove:"; }
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

struct Notification {
  QString name;
  QVariant object;       // invalid for nil
  QVariantMap userInfo;  // empty for nil
};

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;
  static NotificationCenter& defaultCenter();

  // An empty name hears every name; an invalid object hears every object. Returns a token.
  int addObserver(QObject* observer, const QString& name, const QVariant& object, Handler handler);
  template <class T>
  int addObserver(T* observer, void (T::*method)(const Notification&), const QString& name,
                  const QVariant& object = {}) {
    QPointer<T> weak(observer);
    return addObserver(observer, name, object, [weak, method](const Notification& n) {
      if (T* o = weak.data()) (o->*method)(n);
    });
  }
  // Every registration of the observer; or those of one name (and object, when valid).
  void removeObserver(const QObject* observer);
  void removeObserver(const QObject* observer, const QString& name, const QVariant& object = {});
  void removeObserverToken(int token);

  void post(const Notification& notification);
  void postNotificationName(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});

  int observerCount() const;

  // Two objects are the same sender: the same QObject, or equal values.
  static bool sameObject(const QVariant& a, const QVariant& b);

 private:
  struct Entry;
  mutable std::mutex lock_;
  std::vector<std::shared_ptr<Entry>> entries_;
  int next_token_ = 1;
};

}  // namespace platform
