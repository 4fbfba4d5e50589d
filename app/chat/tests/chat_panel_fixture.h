// The chat panel over the fake engine: the local user 5 in a meeting with Ann (7) and a
// telephone participant (8), the panel in a shown 560 x 640 window, and readers of what the
// panel showed (banners at its title strip, the target pop-up's popover).
#pragma once

#include <QtCore/QCoreApplication>
#include <QtGui/QFocusEvent>
#include <QtTest/QTest>
#include <QtWidgets/QTextEdit>

#include "app/chat/chat_installation.h"
#include "app/chat/qv_meeting_chat_view.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/platform/appkit/window.h"
#include "app/viewkit/windows/dismiss_alert_controller.h"

namespace chat_test {

class ChatPanelTest : public meeting_test::MeetingTest {
 public:
  using MeetingTest::center;
  void SetUp() override {
    MeetingTest::SetUp();
    center()->setIsMeetingReach(true);
    joinAs(5);
    arrive(meeting_test::user(5, QStringLiteral("Me")));
    arrive(meeting_test::user(7, QStringLiteral("Ann")));
    arrive(meeting_test::user(8, QStringLiteral("Phone"), 0, 0, 12));
    window = platform::make<platform::Window>(platform::Rect(100, 100, 560, 640));
    panel = platform::make<QVMeetingChatView>(platform::Rect(0, 0, 560, 640));
    window->setContentView(panel);
    window->makeKeyAndOrderFront();
    drain();
    fake().clearCalls();
  }
  void TearDown() override {
    delete window.data();
    drain();
    seen.clear();  // a later banner may take a freed one's address
    MeetingTest::TearDown();
  }
  // The banners shown at the title strip since the last call.
  QStringList banners() {
    QStringList texts;
    for (QVDismissAlertView* view : panel->titleContainer()->findChildren<QVDismissAlertView*>()) {
      if (!seen.contains(view)) texts << view->text();
      seen << view;
    }
    return texts;
  }
  QString popover() const {
    QVDismissPopoverController* shown = panel->chatTargetSelector()->popoverController();
    return shown != nullptr && shown->dismissView() != nullptr && !shown->isCallClosed() ? shown->dismissView()->text()
                                                                                          : QString();
  }
  // Typed key by key; what has no key of its own is inserted as an input method would.
  void type(const QString& text) {
    for (const QChar c : text) {
      if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
        QTest::keyClick(panel->textInputView()->textEdit(), c.toLatin1());
      } else {
        panel->textInputView()->textEdit()->textCursor().insertText(QString(c));
      }
    }
  }
  void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(panel->textInputView()->textEdit(), k, modifiers);
    drain();
  }
  void setRoomKey(const char* key, int64_t value) {
    coordinator()->didReceiveBroadcastInfoKey(manager(), QString::fromLatin1(key), value);
    drain();
  }
  QString input() const { return panel->textInputView()->string(); }

  QPointer<platform::Window> window;
  QPointer<QVMeetingChatView> panel;
  QList<QObject*> seen;
};

}  // namespace chat_test
