/*
 * Maps device directories to small integer handles and reads their details from sysfs. An object
 * keeps its handle, which directory() turns back into a path under the registry's lock; the files
 * are read after that lock is released. Enumeration walks the devices tree, gives handles to
 * directories with a "uevent" file, and stores class, name and path on the objects it keeps. Those
 * stored values stay as they were, while the objectService methods read the disk again on each
 * call.
 */
#include "app/util/object_service.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "app/platform/foundation/log.h"
#include "app/util/value_conversions.h"

namespace {

constexpr qint64 kLargestAttribute = 4096;  // a sysfs attribute is at most a page
constexpr int kDeepestWalk = 64;
constexpr size_t kMostEntries = 200000;

// Handles stand for device directories, as registry object handles do; 0 is none.
struct Registry {
  // Guards the three fields below.
  std::mutex lock;
  QString root = "/sys";
  std::map<QString, uint32_t> handles;
  // Slot 0 holds a null path, so handle 0 resolves to nothing and the first real handle is 1.
  // `handles` is the inverse of this table.
  std::vector<QString> directories{QString()};
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // kept for the process: handles outlive objects
  return *registry;
}

QString Root() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  return r.root;
}

std::optional<QByteArray> ReadAttribute(const QString& path) {
  QFile file(path);
  // nullopt means the file could not be opened; an empty attribute gives empty bytes instead.
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.read(kLargestAttribute);
}

QString Trimmed(const QByteArray& bytes) {
  // Only trailing newlines and NULs go, so "abc \n" keeps its space.
  QByteArray line = bytes;
  while (line.endsWith('\n') || line.endsWith('\0')) line.chop(1);
  return QVNSStringFromStdString(line.toStdString());
}

bool IsUSBDevice(const QString& directory) {
  // USB interfaces sit on the same bus but have no "idVendor", so both tests are needed to pick
  // out devices.
  return QFileInfo(QDir(directory).filePath("subsystem")).symLinkTarget().endsWith("/bus/usb") &&
         QFileInfo::exists(QDir(directory).filePath("idVendor"));
}

QString NameOf(const QString& directory) {
  if (const std::optional<QByteArray> product = ReadAttribute(QDir(directory).filePath("product"))) {
    const QString name = Trimmed(*product);
    if (!name.isEmpty()) return name;
  }
  return QFileInfo(directory).fileName();
}

}  // namespace

void MyObjectService::setRegistryRoot(const QString& root) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  // Handles already given keep their full paths under the former root.
  r.root = root;
}

uint32_t MyObjectService::handleForDirectory(const QString& directory) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  const auto found = r.handles.find(directory);
  if (found != r.handles.end()) return found->second;
  // The new handle is the index that push_back fills next, so both steps must stay under one lock.
  // Entries are never removed, which keeps old handles valid.
  const uint32_t handle = static_cast<uint32_t>(r.directories.size());
  r.directories.push_back(directory);
  r.handles.emplace(directory, handle);
  return handle;
}

MyObjectService::MyObjectService(uint32_t object_id) : object_id_(object_id) {}

std::unique_ptr<MyObjectService> MyObjectService::initWithObejctServiceID(uint32_t object_id) {
  return std::make_unique<MyObjectService>(object_id);
}

QString MyObjectService::directory() const {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  // An unknown handle gives a null path rather than a read past the end.
  return object_id_ < r.directories.size() ? r.directories[object_id_] : QString();
}

QString MyObjectService::objectServiceClass() const {
  const QString dir = directory();
  if (dir.isEmpty()) return QString("");
  // A link ending in "/bus/usb" gives the class "usb".
  const QString target = QFileInfo(QDir(dir).filePath("subsystem")).symLinkTarget();
  return target.isEmpty() ? QString("") : QFileInfo(target).fileName();
}

QString MyObjectService::objectServiceName() const {
  const QString dir = directory();
  // The handle outlives the device, so the directory is checked again here.
  if (dir.isEmpty() || !QFileInfo(dir).isDir()) return QString();
  return NameOf(dir);
}

QString MyObjectService::objectServicePath() const {
  const QString dir = directory();
  if (dir.isEmpty() || !QFileInfo(dir).isDir()) return QString();
  return dir;
}

uint64_t MyObjectService::objectServiceRegistryEntryID() const {
  const QString dir = directory();
  struct stat info {};
  // The handle follows the path and this ID the inode, so a directory made anew at the same path
  // may answer with another ID.
  if (dir.isEmpty() || ::stat(dir.toUtf8().constData(), &info) != 0) return 0;
  return static_cast<uint64_t>(info.st_ino);
}

std::optional<QVariantMap> MyObjectService::objectServiceGetCFProperties() const {
  const QString dir = directory();
  if (dir.isEmpty() || !QFileInfo(dir).isDir()) return std::nullopt;
  QVariantMap properties;
  const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::Readable | QDir::NoSymLinks, QDir::Name);
  for (const QFileInfo& file : files) {
    // Its lines are split into separate properties below.
    if (file.fileName() == "uevent") continue;
    const std::optional<QByteArray> bytes = ReadAttribute(file.filePath());
    // Binary attributes (descriptors, configuration space) are not properties.
    if (bytes && peltrix_util::IsValidUtf8(bytes->constData(), static_cast<size_t>(bytes->size())) && !bytes->contains('\0')) {
      properties.insert(file.fileName(), Trimmed(*bytes));
    }
  }
  // Read last, so a "uevent" key replaces an attribute file of the same name.
  if (const std::optional<QByteArray> uevent = ReadAttribute(QDir(dir).filePath("uevent"))) {
    for (const QByteArray& line : uevent->split('\n')) {
      const qsizetype equals = line.indexOf('=');
      // Splits at the first equals sign: "A=b=c" gives key "A" and value "b=c". Lines without a
      // sign or with an empty key are dropped.
      if (equals > 0) properties.insert(QString::fromLatin1(line.left(equals)), Trimmed(line.mid(equals + 1)));
    }
  }
  return properties;
}

QVariant MyObjectService::getProperty(const QString& key) const {
  platform::log(QString("getProperty %1, %2").arg(object_id_).arg(key));
  // Reads every attribute of the entry to answer for one key, so take the whole map when several
  // are needed.
  const std::optional<QVariantMap> properties = objectServiceGetCFProperties();
  return properties ? properties->value(key) : QVariant();
}

int32_t MyObjectService::setProperty(const QVariant& value, const QString& key) {
  platform::log(QString("setProperty %1 %2").arg(key, value.toString()));
  platform::log(QString("setProperty kern_return_t %1").arg(kUnsupported));
  return kUnsupported;
}

std::optional<std::vector<std::unique_ptr<MyObjectService>>> MyObjectService::getServicesByOSMetaClass(
    const QString& class_name) {
  namespace fs = std::filesystem;
  const fs::path devices = fs::path(Root().toStdString()) / "devices";
  std::error_code error;
  fs::recursive_directory_iterator walk(devices, fs::directory_options::skip_permission_denied, error);
  // A missing "devices" folder ends here, unlike a walk that matches nothing, which returns an
  // empty vector.
  if (error) return std::nullopt;
  std::vector<std::unique_ptr<MyObjectService>> services;
  size_t seen = 0;
  // Symbolic links are not followed: sysfs links every device to its bus, driver and class.
  for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    // Reaching entry 200001 ends the walk, and the services found so far are still returned.
    if (error || ++seen > kMostEntries) break;
    // Direct children have depth 0. An entry at depth 64 is still examined but not entered.
    if (walk.depth() >= kDeepestWalk) walk.disable_recursion_pending();
    const fs::directory_entry& entry = *walk;
    if (!entry.is_directory(error) || entry.is_symlink(error)) continue;
    if (!fs::exists(entry.path() / "uevent", error)) continue;
    const QString dir = QString::fromStdString(entry.path().string());
    // The handle is made before the class test, as the class is read through it; rejected
    // directories therefore hold handles too.
    auto service = std::make_unique<MyObjectService>(handleForDirectory(dir));
    const QString found_class = service->objectServiceClass();
    // The class "usb" also matches USB interfaces, while kUSBDeviceClass keeps just the devices.
    const bool kept = class_name.isEmpty() || found_class == class_name ||
                      (class_name == QLatin1String(kUSBDeviceClass) && IsUSBDevice(dir));
    if (!kept) continue;
    service->setMObjectClass(found_class);
    service->setMObjectName(service->objectServiceName());
    service->setMObjectPath(service->objectServicePath());
    services.push_back(std::move(service));
  }
  return services;
}

int MyObjectService::isServiceNameIsUSBDevice() const {
  // Uses the name stored by enumeration if there is one, otherwise reads it now.
  const QString name = name_.isNull() ? objectServiceName() : name_;
  const QDir usb(QDir(Root()).filePath("bus/usb/devices"));
  // Tested before the name, so a missing folder answers -1 even for an object without a name.
  if (!usb.exists()) return -1;
  if (name.isNull()) return 0;
  const QStringList entries = usb.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& entry : entries) {
    // The entries are links into the devices tree; a dangling one resolves to an empty path and is
    // skipped.
    const QString dir = QFileInfo(usb.filePath(entry)).canonicalFilePath();
    if (!dir.isEmpty() && QFileInfo::exists(QDir(dir).filePath("idVendor")) && NameOf(dir) == name) return 1;
  }
  return 0;
}
