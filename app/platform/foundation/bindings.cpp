/*
 * Keeps a process-wide table of links, one per owner and name, each joining a model property's
 * notify signal to the owner's apply function. A change flows from the model's signal through the
 * link's slot, which reads the property afresh and hands the value on. The table owns the links,
 * so erasing an entry destroys its link and Qt drops the connection with it.
 */
#include "app/platform/foundation/bindings.h"

#include <QtCore/QMetaProperty>
#include <QtCore/QPointer>

#include <map>
#include <memory>

namespace platform {

namespace {

// Hears the model's notify signal through its own slot.
class Link : public QObject {
  Q_OBJECT
 public:
  QPointer<QObject> owner;
  QPointer<QObject> model;
  QByteArray key;
  Bindings::Apply apply;
 public slots:
  void changed() {
    if (owner && model && apply) apply(model->property(key.constData()));
  }
};

std::map<std::pair<const QObject*, QString>, std::unique_ptr<Link>>& links() {
  static std::map<std::pair<const QObject*, QString>, std::unique_ptr<Link>> table;
  return table;
}

Link* find(const QObject* owner, const QString& name) {
  auto it = links().find({owner, name});
  if (it == links().end()) return nullptr;
  // The key is a bare address that a later object may reuse; the cleared QPointer keeps that
  // object from inheriting the old binding.
  if (!it->second->owner || !it->second->model) {
    links().erase(it);
    return nullptr;
  }
  return it->second.get();
}

}  // namespace

bool Bindings::bind(QObject* owner, const QString& name, QObject* model, const QString& keyPath, Apply apply,
                    const QVariantMap& options) {
  (void)options;
  if (owner == nullptr || model == nullptr) return false;
  const QByteArray key = keyPath.toUtf8();
  const int index = model->metaObject()->indexOfProperty(key.constData());
  if (index < 0) return false;
  const QMetaProperty property = model->metaObject()->property(index);
  if (!property.hasNotifySignal()) return false;
  // Comes after the checks, so a refused bind leaves the earlier binding in place.
  unbind(owner, name);
  auto link = std::make_unique<Link>();
  link->owner = owner;
  link->model = model;
  link->key = key;
  link->apply = std::move(apply);
  // The slot takes no arguments, so it fits a notify signal of any signature.
  const int slot = link->metaObject()->indexOfSlot("changed()");
  QMetaObject::connect(model, property.notifySignalIndex(), link.get(), slot);
  Link* raw = link.get();
  links()[{owner, name}] = std::move(link);  // a gone owner's entry is dropped at its next look-up
  raw->changed();
  return true;
}

void Bindings::unbind(QObject* owner, const QString& name) { links().erase({owner, name}); }

bool Bindings::isBound(const QObject* owner, const QString& name) { return find(owner, name) != nullptr; }

bool Bindings::pushValue(QObject* owner, const QString& name, const QVariant& value) {
  Link* link = find(owner, name);
  if (link == nullptr) return false;
  // A model that emits its notify signal while setting, on this thread, runs the owner's apply
  // before this returns.
  return link->model->setProperty(link->key.constData(), value);
}

}  // namespace platform

#include "bindings.moc"
