/*
 * Tests the guards around unusual input and the registry that forwards mouse releases. Non-finite
 * geometry has to be dropped with a log line, and list or map accessors must ignore bad indexes,
 * invalid values and null keys. For the registry, a test view adds itself on a press and removes
 * itself on a release, writing both to a shared log. The order and number of log entries then show
 * who was called, how often, and whether the registry came before normal delivery.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <cmath>
#include <limits>
#include <memory>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"
#include "app/util/qv_core_event_monitor.h"
#include "app/util/version_guards.h"
#include "tests/support/qt/log_lines.h"
#include "tests/support/qt/qt_printers.h"

namespace {

using platform::Rect;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(QVCheckFloat, AnswersYesForNanAndInfinitiesIncludingOverflowingEdges) {
  struct Case { double v; bool nan; bool not_finite; };
  // The largest double is about 1.8e308, so -1e308 is still finite, while the sum 1e308 + 1e308
  // used in the rectangle check below is not.
  const Case cases[] = {{1.0, false, false}, {0.0, false, false}, {-1e308, false, false},
                        {kNan, true, true},  {kInf, false, true}, {-kInf, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(QVCheckFloat::isNan(c.v), c.nan) << c.v;
    EXPECT_EQ(QVCheckFloat::isFinite(c.v), c.not_finite) << c.v;  // YES means not finite
    EXPECT_EQ(QVCheckFloat::errorFloat(c.v), c.not_finite) << c.v;
  }
  EXPECT_TRUE(QVCheckFloat::errorPoint({0, kNan}));
  // Only finiteness is judged; a negative width does not count as an error.
  EXPECT_FALSE(QVCheckFloat::errorSize({-5, 3}));
  EXPECT_TRUE(QVCheckFloat::errorRect(Rect(1e308, 0, 1e308, 10)));  // max x overflows to +inf
  EXPECT_FALSE(QVCheckFloat::errorRect(Rect(10, 10, -20, 5)));     // a negative finite width is fine
}

TEST(VersionGuards, ViewsAndLayersDropNonFiniteGeometryWithOneLogLine) {
  peltrix_test::LogLines log;
  std::unique_ptr<platform::View> view(platform::make<platform::View>(Rect(1, 2, 30, 40)));
  view->setFrame(Rect(kNan, 0, 10, 10));
  view->setFrame(Rect(0, 0, kInf, 10));
  view->setBounds(Rect(0, 0, 10, -kInf));
  // All three calls above were dropped whole, so even their valid fields left no trace. The bounds
  // keep their origin at 0, 0 and the size of the first frame.
  EXPECT_EQ(view->frame(), Rect(1, 2, 30, 40));
  EXPECT_EQ(view->bounds(), Rect(0, 0, 30, 40));
  EXPECT_EQ(log.lines(), (QStringList{"the real test frame is error: {{nan, 0}, {10, 10}}",
                                      "the real test frame is error: {{0, 0}, {inf, 10}}",
                                      "the real test bounds is error: {{0, 0}, {10, -inf}}"}));
  view->setFrame(Rect(0, 0, -5, 10));  // passes through to the platform
  EXPECT_EQ(view->frame(), Rect(0, 0, -5, 10));
  // Asked for before layer() is used on the next line.
  view->setWantsLayer(true);
  // Each number is finite, but x plus width is not, so the layer's frame is refused as well.
  view->layer()->setFrame(Rect(1e308, 0, 1e308, 1));
  // Three refusals from the view and one from the layer make 4; the accepted negative width logged
  // nothing.
  EXPECT_EQ(log.lines().size(), 4);
  EXPECT_EQ(log.lines().last(), "the real test frame is error: {{1e+308, 0}, {1e+308, 1}}");
}

TEST(VersionGuards, TheInstallLogsItsTwoLines) {
  peltrix_test::LogLines log;
  installVersionGuards();
  EXPECT_EQ(log.lines(), (QStringList{"test NSView version", "test CALayer version"}));
}

TEST(VersionPrivate, AccessorsIgnoreBadIndexesAndNilObjectsAndKeys) {
  using namespace VersionPrivate;
  QVariantList list{1, 2, 3};
  // Index 3 is one past the end of three entries.
  EXPECT_FALSE(add_objectAtIndex(list, 3).isValid());
  // This value would become -1 if it were narrowed to a signed index before the range check.
  EXPECT_FALSE(add_objectAtIndex(list, std::numeric_limits<quint64>::max()).isValid());
  EXPECT_EQ(add_objectAtIndex(list, 2).toInt(), 3);
  EXPECT_EQ(add_firstObject(list).toInt(), 1);
  EXPECT_FALSE(add_firstObject(QVariantList()).isValid());
  // From 1, 2, 3: the 4 at index 3 lands at the end, the 5 at index 10 is appended, the invalid
  // value is ignored, and 0 goes to the front.
  add_insertObject(list, QVariant(4), 3);
  add_insertObject(list, QVariant(5), 10);
  add_insertObject(list, QVariant(), 0);
  add_insertObject(list, QVariant(0), 0);
  EXPECT_EQ(list, (QVariantList{0, 1, 2, 3, 4, 5}));
  // From 0 to 5: the invalid value and index 9 change nothing, then 7 replaces the 1. Removing
  // index 6 is ignored and removing index 0 leaves 7, 2, 3, 4, 5. The invalid value is not added,
  // and dropping first and last gives 2, 3, 4.
  add_replaceObjectAtIndex(list, 1, QVariant());
  add_replaceObjectAtIndex(list, 9, QVariant(9));
  add_replaceObjectAtIndex(list, 1, QVariant(7));
  add_removeObjectAtIndex(list, 6);
  add_removeObjectAtIndex(list, 0);
  add_addObject(list, QVariant());
  add_removeFirstObject(list);
  add_removeLastObject(list);
  EXPECT_EQ(list, (QVariantList{2, 3, 4}));
  QVariantList empty;
  add_removeFirstObject(empty);
  add_removeLastObject(empty);
  EXPECT_TRUE(empty.isEmpty());
  QList<QObject*> objects;
  add_addObject(objects, static_cast<QObject*>(nullptr));
  EXPECT_TRUE(objects.isEmpty());
  EXPECT_EQ(add_objectAtIndex(objects, 0), nullptr);

  QVariantMap map{{"k", 1}};
  // Neither an invalid value nor a null key may change the map, so it still holds only "k" at the
  // check.
  add_setObject(map, QVariant(), "k");  // nil removes nothing
  add_setObject(map, QVariant(2), QString());
  add_setObjectForKeyedSubscript(map, QVariant(), "k");
  EXPECT_EQ(map, (QVariantMap{{"k", 1}}));
  add_setObjectForKeyedSubscript(map, QVariant(3), "j");
  add_removeObjectForKey(map, QString());
  // "j" was added, and removing a null key took nothing away.
  EXPECT_EQ(map.size(), 2);
  add_removeObjectForKey(map, "k");
  EXPECT_EQ(map, (QVariantMap{{"j", 3}}));
}

// Stands in for a control that tracks its press: down registers it, up takes it off again. The log
// is borrowed and must be set before any event arrives, because both handlers write through it
// unchecked.
class PressView : public platform::View {
  Q_OBJECT
 public:
  QStringList* log = nullptr;
  QString name;
  void mouseDown(const platform::Event*) override {
    *log << name + " down";
    QVCoreEventMonitor::sharedInstance()->addMonitorObject(this);
  }
  // "up?" would mark a null event or one of another type, so a plain " up" in the log proves that
  // the real release was passed on.
  void mouseUp(const platform::Event* e) override {
    *log << name + (e != nullptr && e->type == platform::EventType::LeftMouseUp ? " up" : " up?");
    QVCoreEventMonitor::sharedInstance()->removeMonitorObject(this);
  }
};

TEST(QVCoreEventMonitor, AReleaseAnywhereReachesThePressedControlFirstAndOnce) {
  QStringList log;
  auto window = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(0, 0, 200, 100)));
  auto other = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(300, 0, 200, 100)));
  PressView* control = platform::make<PressView>(Rect(0, 0, 50, 50), window->contentView());
  control->log = &log;
  control->name = "control";
  window->makeKeyAndOrderFront();
  other->orderFront();
  QVCoreEventMonitor* monitor = QVCoreEventMonitor::sharedInstance();
  EXPECT_NE(monitor->mMonitorMlocal(), 0);
  EXPECT_NE(monitor->mMonitorGlocal(), 0);
  QTest::mousePress(control, Qt::LeftButton, {}, QPoint(10, 10));
  // Released over another window of the application (the pointer grab brings it to the
  // control's widget, as X11 does; the registry sees it first).
  QTest::mouseRelease(other->contentView(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(log, (QStringList{"control down", "control up"}));
  // Empty because the control's mouseUp removed it during the delivery.
  EXPECT_TRUE(monitor->lists().isEmpty());
  QTest::mouseRelease(other->contentView(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(log.size(), 2);  // a second release delivers nothing
  // Released on the control: the registry's call first, then the normal one.
  log.clear();
  QTest::mousePress(control, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(10, 10));
  // The first "control up" comes from the registry, the second from normal delivery, whose own
  // removal then finds nothing left to remove.
  EXPECT_EQ(log, (QStringList{"control down", "control up", "control up"}));
}

TEST(QVCoreEventMonitor, TwiceRegisteredGetsTwoCallsAndOtherEventsChangeNothing) {
  QStringList log;
  std::unique_ptr<PressView> a(platform::make<PressView>(Rect(0, 0, 1, 1)));
  a->log = &log;
  a->name = "a";
  // A raw pointer, since the test deletes this view itself while it is still registered.
  auto* doomed = platform::make<PressView>(Rect(0, 0, 1, 1));
  doomed->log = &log;
  doomed->name = "doomed";
  QObject silent;  // answers no mouseUp: dropped without a call
  QVCoreEventMonitor* monitor = QVCoreEventMonitor::sharedInstance();
  monitor->addMonitorObject(a.get());
  monitor->addMonitorObject(&silent);
  monitor->addMonitorObject(doomed);
  monitor->addMonitorObject(a.get());
  delete doomed;  // destroyed while registered: skipped
  platform::Event right;
  right.type = platform::EventType::RightMouseUp;
  monitor->monitorForEventsMatching(&right);
  // A right release neither delivers nor removes. The four entries are a, silent, the destroyed
  // view's and a again, so destruction alone does not shorten the list.
  EXPECT_EQ(monitor->lists().size(), 4);
  platform::Event up;
  up.type = platform::EventType::LeftMouseUp;
  // The deliveries: "a up" removes a, but the copy being delivered still holds its second entry.
  monitor->monitorForEventsMatching(&up);
  EXPECT_EQ(log, (QStringList{"a up", "a up"}));
  EXPECT_TRUE(monitor->lists().isEmpty());
  monitor->addMonitorObject(a.get());
  monitor->addMonitorObject(a.get());
  // One removal clears both entries of the same object.
  monitor->removeMonitorObject(a.get());
  EXPECT_TRUE(monitor->lists().isEmpty());
}

}  // namespace

#include "guards_monitor_test.moc"
