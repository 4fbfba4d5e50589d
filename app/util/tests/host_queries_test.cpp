/*
 * Checks the host address lookup, the name resolver and the device registry against inputs the
 * tests build for themselves. The address tests lay out interfaces and routes with `ip` inside a
 * private network namespace and compare the answers with that layout. The resolver tests first
 * replace the lookup with a lambda and then use the system's own. The registry test points a
 * static root at sample directory trees. Resolver and root are static state that outlives a test,
 * so a test that replaces one puts the default back at its end.
 */
#include <gtest/gtest.h>

#include <QtCore/QSet>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/util/domain_resolve.h"
#include "app/util/host_utility.h"
#include "app/util/object_service.h"
#include "tests/support/qt/log_lines.h"
#include "corvane_source_dir.h"

namespace {

// Runs the body inside a network namespace of its own, set up by `ip` commands, and comes back.
// Needs root (unshare of the network namespace); the namespace ends with the test.
class NetworkNamespace {
 public:
  bool enter() {
    // Turned away here, original_ stays -1 and the destructor has nothing to undo.
    if (geteuid() != 0) return false;
    // The descriptor has to be opened before unshare, because afterwards the same path names the
    // new namespace and the way back is lost. Close-on-exec keeps it out of the shells that run()
    // starts.
    original_ = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    return original_ >= 0 && unshare(CLONE_NEWNET) == 0;
  }
  static bool run(const std::string& commands) {
    // With `set -e` the shell stops at the first failing command, so status 0 means the whole
    // sequence worked and not just its last step.
    return std::system(("set -e; " + commands + " >/dev/null 2>&1").c_str()) == 0;
  }
  // An interface without automatic IPv6 addresses: one end of a veth pair whose other end has
  // none either (dummy links are not in every kernel).
  static std::string add(const std::string& name) {
    // For "eth5" this creates eth5 and its peer eth5p. The address mode is set before the links go
    // up, since the kernel adds the automatic link-local address when a link comes up. The peer is
    // raised too, as a veth end has no carrier while its other end is down. The text ends in a
    // semicolon so that callers can append further commands directly. Linux allows 15 characters
    // in an interface name, which leaves 14 here.
    return "ip link add " + name + " type veth peer name " + name + "p; ip link set " + name +
           " addrgenmode none; ip link set " + name + "p addrgenmode none; ip link set " + name +
           "p up; ip link set " + name + " up;";
  }
  ~NetworkNamespace() {
    if (original_ >= 0) {
      // EXPECT and not ASSERT, because the fatal form contains a return with a value and does not
      // compile in a destructor.
      EXPECT_EQ(setns(original_, CLONE_NEWNET), 0);
      close(original_);
    }
  }

 private:
  // -1 means that no descriptor is held, which is what the destructor tests for.
  int original_ = -1;
};

// This is a macro because FAIL and GTEST_SKIP return from the function they stand in, which has to
// be the test body, and because ns must live until that body ends. When CORVANE_REQUIRE_PEERS is
// set, root gets a failure in place of a skip; other users skip in both cases.
#define ENTER_NAMESPACE(ns)                                                                   \
  NetworkNamespace ns;                                                                        \
  if (!ns.enter()) {                                                                          \
    if (std::getenv("CORVANE_REQUIRE_PEERS") != nullptr && geteuid() == 0) FAIL() << "unshare"; \
    GTEST_SKIP() << "network namespaces need root";                                           \
  }

TEST(HostUtility, En0IsPreferredAndItsLastAddressAnswers) {
  ENTER_NAMESPACE(ns);
  // The default route goes through eth5, so an answer from en0 shows that the name outranks the
  // route. `nodad` skips duplicate address detection, which would otherwise leave the new IPv6
  // address tentative for a while.
  ASSERT_TRUE(NetworkNamespace::run(
      "ip link set lo up;" + NetworkNamespace::add("eth5") + "ip addr add 10.5.0.1/24 dev eth5;" +
      NetworkNamespace::add("en0") + "ip addr add 192.168.1.5/24 dev en0; ip -6 addr add fe80::5/64 dev en0 nodad;"
      "ip route add default via 10.5.0.2"));
  // getifaddrs lists the IPv4 addresses before the IPv6 ones: en0's link-local address is last.
  peltrix_test::LogLines log;
  EXPECT_EQ(QVHostUtility::getIPAddress(), QStringList{"fe80::5"});
  EXPECT_EQ(log.lines(), QStringList{"ip: fe80::5"});
  ASSERT_TRUE(NetworkNamespace::run("ip -6 addr del fe80::5/64 dev en0"));
  EXPECT_EQ(QVHostUtility::getIPAddress(), QStringList{"192.168.1.5"});
}

TEST(HostUtility, WithoutEn0TheDefaultRouteInterfaceStandsIn) {
  ENTER_NAMESPACE(ns);
  ASSERT_TRUE(NetworkNamespace::run(
      "ip link set lo up;" + NetworkNamespace::add("eth7") + "ip addr add 10.7.0.9/24 dev eth7;" +
      NetworkNamespace::add("eth8") + "ip addr add 10.8.0.9/24 dev eth8; ip route add default via 10.8.0.1 dev eth8"));
  EXPECT_EQ(QVHostUtility::getIPAddress(), QStringList{"10.8.0.9"});
}

TEST(HostUtility, WithoutAPreferredInterfaceEveryIPv4AddressInOrder) {
  ENTER_NAMESPACE(ns);
  ASSERT_TRUE(NetworkNamespace::run(
      "ip link set lo up;" + NetworkNamespace::add("eth7") + "ip addr add 10.7.0.9/24 dev eth7;"
      "ip addr add 10.7.0.10/24 dev eth7"));
  EXPECT_EQ(QVHostUtility::getIPAddress(), (QStringList{"127.0.0.1", "10.7.0.9", "10.7.0.10"}));
  // Without a family the flush removes ::1 from lo as well as 127.0.0.1. That leaves 2001:db8::7
  // as the one address, and it is answered because no IPv4 address remains.
  ASSERT_TRUE(NetworkNamespace::run("ip addr flush dev eth7; ip addr flush dev lo;"
                                    "ip -6 addr add 2001:db8::7/64 dev eth7 nodad"));
  EXPECT_EQ(QVHostUtility::getIPAddress(), QStringList{"2001:db8::7"});
  ASSERT_TRUE(NetworkNamespace::run("ip -6 addr flush dev eth7"));
  EXPECT_EQ(QVHostUtility::getIPAddress(), QStringList{});
}

TEST(HostUtility, AddressTextsAndTheRouteTable) {
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  inet_pton(AF_INET, "192.0.2.33", &v4.sin_addr);
  EXPECT_EQ(QVHostUtility::hostFromSockaddr4(&v4), "192.0.2.33");
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  // Eight full groups and seven colons make 39 characters, with no run of zeros to shorten, so a
  // buffer sized for shorter texts would show up here.
  inet_pton(AF_INET6, "ffff:eeee:dddd:cccc:bbbb:aaaa:9999:8888", &v6.sin6_addr);
  EXPECT_EQ(QVHostUtility::hostFromSockaddr6(&v6), "ffff:eeee:dddd:cccc:bbbb:aaaa:9999:8888");
  EXPECT_EQ(QVHostUtility::hostFromSockaddr4(nullptr), "");
  // Three rows have the default destination 00000000. eth1 has the lowest metric, 1, but its flags
  // 0002 lack the "up" bit 0001, so it does not count. Of the other two, eth0 with metric 100
  // beats wlan0 with 600, although wlan0 is listed first.
  const QByteArray table =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
      "wlan0\t00000000\t0102A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
      "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
      "eth1\t00000000\t0101A8C0\t0002\t0\t0\t1\t00000000\t0\t0\t0\n"
      "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
  EXPECT_EQ(peltrix_util::DefaultRouteInterface(table), "eth0");
  EXPECT_EQ(peltrix_util::DefaultRouteInterface(""), "");
  EXPECT_EQ(peltrix_util::DefaultRouteInterface("Iface\nx y\n\n"), "");
}

// inet_pton returns 1 only for text of the family asked for, so a failed IPv4 parse selects the
// IPv6 branch. The second result is not checked: callers must pass a valid numeric address.
sockaddr_storage Address(const char* text) {
  sockaddr_storage storage{};
  if (inet_pton(AF_INET, text, &reinterpret_cast<sockaddr_in*>(&storage)->sin_addr) == 1) {
    storage.ss_family = AF_INET;
  } else {
    inet_pton(AF_INET6, text, &reinterpret_cast<sockaddr_in6*>(&storage)->sin6_addr);
    storage.ss_family = AF_INET6;
  }
  return storage;
}

// Captures what the code prints to standard output.
class StdoutCapture {
 public:
  StdoutCapture() {
    // Text already buffered is flushed to the real output first, or it would end up in the
    // capture. After dup2, descriptor 1 is the temporary file, and saved_ is the only way back.
    std::fflush(stdout);
    saved_ = dup(1);
    file_ = std::tmpfile();
    dup2(fileno(file_), 1);
  }
  // Call this exactly once. Output stays redirected until then, and the call closes both the saved
  // descriptor and the file.
  std::string finish() {
    // The flush must come while descriptor 1 is still the file; after the dup2 below, buffered
    // text would go to the real output and be missing from the result.
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    std::string text;
    // Descriptor 1 shared its offset with this file, so the position is at the end of what was
    // written and reading has to start over.
    std::rewind(file_);
    char chunk[256];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file_)) > 0) text.append(chunk, n);
    std::fclose(file_);
    return text;
  }

 private:
  int saved_ = -1;
  FILE* file_ = nullptr;
};

TEST(DomainResolve, ThroughTheResolverSeam) {
  std::vector<std::pair<std::string, int>> asked;
  // The lambda holds asked by reference and records each query in order, which lets the test check
  // which families were tried and when no query was made at all.
  QVDomainResolve::setResolver([&](const std::string& name, int family, std::vector<sockaddr_storage>& out) {
    asked.emplace_back(name, family);
    if (name == "three.test" && family == AF_INET) {
      for (const char* a : {"192.0.2.1", "192.0.2.2", "192.0.2.3"}) out.push_back(Address(a));
    } else if (name == "one.test" && family == AF_INET) {
      out.push_back(Address("192.0.2.9"));
    } else if (name == "six.test" && family == AF_INET6) {
      out.push_back(Address("2001:db8:1234:5678:9abc:def0:1234:5678"));
      out.push_back(Address("::1"));
    }
    // A name and family not listed above leave out empty, which reports a failed lookup.
    return !out.empty();
  });
  EXPECT_EQ(QVDomainResolve::addressList("three.test"), (QStringList{"192.0.2.1", "192.0.2.2", "192.0.2.3"}));
  EXPECT_EQ(QVDomainResolve::addressString("three.test"), "192.0.2.1");
  EXPECT_EQ(QVDomainResolve::addressString("three.test", false), "192.0.2.1");
  QSet<QString> seen;
  // With true the answer varies from call to call, so the loop draws until all three addresses
  // have turned up. If the draws are uniform, missing one in 300 has a chance of about 3 *
  // (2/3)^300, which is negligible.
  for (int i = 0; i < 300 && seen.size() < 3; ++i) seen.insert(*QVDomainResolve::addressString("three.test", true));
  EXPECT_EQ(seen, (QSet<QString>{"192.0.2.1", "192.0.2.2", "192.0.2.3"}));
  // With one answer there is nothing to choose from; repeated draws would expose an index past the
  // single element.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(QVDomainResolve::addressString("one.test", true), "192.0.2.9");
  // IPv6 only when there is no IPv4 answer; texts longer than 31 characters are kept whole.
  asked.clear();
  EXPECT_EQ(QVDomainResolve::addressList("six.test"), (QStringList{"2001:db8:1234:5678:9abc:def0:1234:5678", "::1"}));
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, int>>{{"six.test", AF_INET}, {"six.test", AF_INET6}}));

  // gtest prints its own failures to standard output too, so a failure before finish() ends up in
  // the captured text.
  StdoutCapture capture;
  EXPECT_EQ(QVDomainResolve::addressList("nowhere.test"), std::nullopt);
  EXPECT_EQ(QVDomainResolve::addressString("nowhere.test", true), std::nullopt);
  EXPECT_EQ(capture.finish(), "gethostbyname error for host:nowhere.test\ngethostbyname error for host:nowhere.test\n");
  // The text 0.0.0.0 answers itself without resolving; empty and null names are nil.
  asked.clear();
  EXPECT_EQ(QVDomainResolve::addressString("0.0.0.0"), "0.0.0.0");
  EXPECT_EQ(QVDomainResolve::addressList("0.0.0.0"), QStringList{"0.0.0.0"});
  EXPECT_EQ(QVDomainResolve::addressList(""), std::nullopt);
  EXPECT_EQ(QVDomainResolve::addressString(QString()), std::nullopt);
  EXPECT_TRUE(asked.empty());
  // The lambda refers to asked, so it has to be removed before that vector goes out of scope.
  QVDomainResolve::setResolver(nullptr);
}

TEST(DomainResolve, TheSystemResolverOnLocalNamesAndNumbers) {
  // One entry is expected even where localhost also maps to ::1, since IPv6 is asked for only when
  // IPv4 has no answer.
  EXPECT_EQ(QVDomainResolve::addressList("localhost"), QStringList{"127.0.0.1"});
  EXPECT_EQ(QVDomainResolve::addressList("10.1.2.3"), QStringList{"10.1.2.3"});
  EXPECT_EQ(QVDomainResolve::addressList("::1"), QStringList{"::1"});
  EXPECT_EQ(QVDomainResolve::addressString("127.0.0.1", true), "127.0.0.1");
}

const QString kSysfs = PELTRIX_SOURCE_DIR "/" PELTRIX_TEST_DIR "/data/sysfs";

TEST(ObjectService, RegistryEntriesOfASysfsTree) {
  MyObjectService::setRegistryRoot(kSysfs + "/present");
  const auto all = MyObjectService::getServicesByOSMetaClass(QString());
  // The result has two empty forms: no value when the root cannot be read, as with "/missing"
  // below, and an empty list when nothing matches.
  ASSERT_TRUE(all);
  QStringList names;
  for (const auto& service : *all) names.append(service->mObjectName() + "|" + service->mObjectClass());
  // Sorting makes the comparison independent of the order in which the tree was walked.
  names.sort();
  EXPECT_EQ(names, (QStringList{"0000:00:14.0|pci", "1-1:1.0|usb", "Webcam C270|usb", "dummy0|net"}));

  const auto usb = MyObjectService::getServicesByOSMetaClass(MyObjectService::kUSBDeviceClass);
  ASSERT_TRUE(usb);
  // "1-1:1.0" also reports the class usb, yet only the camera is returned: this constant selects
  // USB devices and leaves out their interfaces.
  ASSERT_EQ(usb->size(), 1u);
  const MyObjectService& camera = *usb->front();
  EXPECT_EQ(camera.objectServiceName(), "Webcam C270");
  EXPECT_EQ(camera.objectServiceClass(), "usb");
  EXPECT_EQ(camera.objectServicePath(), kSysfs + "/present/devices/pci0000:00/0000:00:14.0/usb1/1-1");
  EXPECT_NE(camera.objectServiceRegistryEntryID(), 0u);
  const std::optional<QVariantMap> properties = camera.objectServiceGetCFProperties();
  ASSERT_TRUE(properties);
  EXPECT_EQ(properties->value("idVendor"), "046d");
  EXPECT_EQ(properties->value("DEVTYPE"), "usb_device");
  EXPECT_EQ(properties->value("PRODUCT"), "46d/825/12");
  EXPECT_FALSE(properties->contains("descriptors"));  // binary
  EXPECT_EQ(camera.getProperty("idProduct"), "0825");
  EXPECT_FALSE(camera.getProperty("missing").isValid());
  MyObjectService copy(camera.objectID());
  {
    // The block ends the log capture before the checks that follow.
    peltrix_test::LogLines log;
    EXPECT_EQ(copy.setProperty(QString("x"), "idVendor"), MyObjectService::kUnsupported);
    EXPECT_EQ(log.lines(), (QStringList{"setProperty idVendor x", "setProperty kern_return_t -536870201"}));
  }
  EXPECT_EQ(copy.getProperty("idVendor"), "046d");
  EXPECT_EQ(MyObjectService::getServicesByOSMetaClass("net")->size(), 1u);
  EXPECT_TRUE(MyObjectService::getServicesByOSMetaClass("nothing")->empty());

  // The USB test by name: present, absent, unlisted and unnamed.
  EXPECT_EQ(copy.isServiceNameIsUSBDevice(), 1);
  // Id 0 stands for no registry entry, so the answers below rest on the name alone.
  MyObjectService named(0);
  named.setMObjectName("Webcam C270");
  EXPECT_EQ(named.isServiceNameIsUSBDevice(), 1);
  named.setMObjectName("1-1:1.0");  // an interface, not a device
  EXPECT_EQ(named.isServiceNameIsUSBDevice(), 0);
  MyObjectService unnamed(0);
  EXPECT_TRUE(unnamed.objectServiceName().isNull());
  EXPECT_TRUE(unnamed.objectServicePath().isNull());
  EXPECT_EQ(unnamed.objectServiceRegistryEntryID(), 0u);
  EXPECT_FALSE(unnamed.objectServiceGetCFProperties());
  EXPECT_EQ(unnamed.isServiceNameIsUSBDevice(), 0);
  MyObjectService::setRegistryRoot(kSysfs + "/absent");
  EXPECT_EQ(named.isServiceNameIsUSBDevice(), 0);
  named.setMObjectName("Webcam C270");
  EXPECT_EQ(named.isServiceNameIsUSBDevice(), 0);
  EXPECT_TRUE(MyObjectService::getServicesByOSMetaClass(QString())->empty());
  MyObjectService::setRegistryRoot(kSysfs + "/unlisted");
  // -1 says that the devices could not be listed, as opposed to 0, which says that they were
  // listed and the name was not among them.
  EXPECT_EQ(named.isServiceNameIsUSBDevice(), -1);
  MyObjectService::setRegistryRoot(kSysfs + "/missing");
  EXPECT_FALSE(MyObjectService::getServicesByOSMetaClass(QString()));
  MyObjectService::setRegistryRoot("/sys");
}

}  // namespace
