// MyObjectService: one entry of the machine's device registry, which here is sysfs: an entry is
// a device directory under <root>/devices, its class name the name of its subsystem, its name
// the "product" attribute (or else the directory's name), its path the sysfs path, its registry
// entry ID the directory's inode, and its properties the "uevent" keys and the readable
// attribute files. "IOUSBDevice" stands for the USB devices of <root>/bus/usb/devices (those
// with "idVendor"). The root is "/sys" unless a test replaces it. Any thread; an object is used
// by one thread at a time.
#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class MyObjectService {
 public:
  // The result of setProperty: the registry cannot be written here (kIOReturnUnsupported).
  static constexpr int32_t kUnsupported = static_cast<int32_t>(0xE00002C7);
  static constexpr char kUSBDeviceClass[] = "IOUSBDevice";

  // `object_id` is a handle from objectID() of another object (0 gives an empty object).
  explicit MyObjectService(uint32_t object_id);
  static std::unique_ptr<MyObjectService> initWithObejctServiceID(uint32_t object_id);

  uint32_t objectID() const { return object_id_; }
  QString objectServiceClass() const;                   // "" when the entry has no subsystem
  QString objectServiceName() const;                    // null when the entry is gone
  QString objectServicePath() const;                    // null when the entry is gone
  uint64_t objectServiceRegistryEntryID() const;        // 0 when the entry is gone
  std::optional<QVariantMap> objectServiceGetCFProperties() const;
  QVariant getProperty(const QString& key) const;       // invalid when absent
  int32_t setProperty(const QVariant& value, const QString& key);  // kUnsupported, changes nothing
  // nil when the registry cannot be walked; an empty or null class name lists every entry.
  static std::optional<std::vector<std::unique_ptr<MyObjectService>>> getServicesByOSMetaClass(
      const QString& class_name);
  // 1 when a USB device bears this object's name, 0 when none does (or there is no name), -1 when
  // the USB devices cannot be listed.
  int isServiceNameIsUSBDevice() const;

  QString mObjectClass() const { return class_; }
  void setMObjectClass(const QString& value) { class_ = value; }
  QString mObjectName() const { return name_; }
  void setMObjectName(const QString& value) { name_ = value; }
  QString mObjectPath() const { return path_; }
  void setMObjectPath(const QString& value) { path_ = value; }

  // The sysfs root ("/sys"); tests point it at a fixture tree. Only while no object is in use.
  static void setRegistryRoot(const QString& root);
  // The handle of a device directory, made on first use.
  static uint32_t handleForDirectory(const QString& directory);

 private:
  QString directory() const;

  uint32_t object_id_ = 0;
  QString class_;
  QString name_;
  QString path_;
};
