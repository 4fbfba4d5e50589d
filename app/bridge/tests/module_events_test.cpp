// The module events through their adapters: each raw event to the controller unchanged, the
// converted one to the module's delegate and, where a folder above the bridge keeps state, to its
// collaborator first; the events the bridge leaves alone reach nobody.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>

#include "app/bridge/event_adapters.h"
#include "app/bridge/tests/module_recorders.h"
#include "app/camera/yw_camera_engine.h"
#include "app/camera/yw_camera_render.h"
#include "app/camera/yw_video_render.h"
#include "app/bridge/yw_doc_converter.h"
#include "app/documents/yw_doc_manager.h"
#include "app/multimedia/qv_multi_title_view_manage.h"
#include "app/multimedia/yw_lod_manager.h"
#include "app/sharing/qv_desktop_engine.h"
#include "app/sharing/yw_as_stream_render.h"

namespace bridge_test {
namespace {

using fake_engine::FakeRoutine;

// The user is static because the events in the tables capture nothing and may run after the
// function that names them. Fields left unset here print as type 0 and empty data.
UserInfo& kim() {
  static UserInfo user = [] {
    UserInfo u;
    u.llUserID = 8;
    u.strUserName = "Kim";
    u.dwRole = 4;
    return u;
  }();
  return user;
}

// Values must keep their full range on the way to the delegate. 65535 would become -1 in a signed
// 16-bit type, and 9007199254740993, which is 2^53 + 1, would lose its last digit in a double.
TEST_F(ModuleTest, AudioEventsWidenTheirValuesAndTheLostMicrophoneReachesNobody) {
  connect();
  // A row holds the call on the sink, the lines the delegate must get, the lines the raw
  // controller must get and, where given, the lines of the collaborators. Two empty lists mean
  // that the adapter swallows the event.
  checkEvents({
      {[](FakeRoutine& r) { r.sinks.audio->OnAudioJoinConfirm(1); }, {"audioInit 1"}, {"OnAudioJoinConfirm 1"}},
      {[](FakeRoutine& r) { r.sinks.audio->OnAudioJoinConfirm(0); }, {"audioInit 0"}, {"OnAudioJoinConfirm 0"}},
      {[](FakeRoutine& r) { r.sinks.audio->OnAudioMicAvailable(1); }, {"micAvailable 1"}, {"OnAudioMicAvailable 1"}},
      {[](FakeRoutine& r) { r.sinks.audio->OnAudioMicOpened(); }, {"micOn"}, {"OnAudioMicOpened"}},
      {[](FakeRoutine& r) { r.sinks.audio->OnAudioMicClosed(); }, {"micOff"}, {"OnAudioMicClosed"}},
      {[](FakeRoutine& r) { r.sinks.audio->OnAudioMicLevel(65535); }, {"micWave 65535"}, {"OnAudioMicLevel 65535"}},
      {[](FakeRoutine& r) { r.sinks.audio->OnAudioMicLevel(0); }, {"micWave 0"}, {"OnAudioMicLevel 0"}},
      {[](FakeRoutine& r) { r.sinks.audio->OnAudioMicVolume(40000); }, {"micVolume 40000"}, {"OnAudioMicVolume 40000"}},
      {[](FakeRoutine& r) { r.sinks.audio->OnAudioSpeakerAvailable(0); }, {"speakerAvailable 0"},
       {"OnAudioSpeakerAvailable 0"}},
      {[](FakeRoutine& r) { r.sinks.audio->OnAudioMicCurUnavailable(1); }, {}, {}},
      {[](FakeRoutine& r) { r.sinks.audio->OnAudioSpeakerOpened(); }, {"speakerOn"}, {"OnAudioSpeakerOpened"}},
      {[](FakeRoutine& r) { r.sinks.audio->OnAudioSpeakerClosed(); }, {"speakerOff"}, {"OnAudioSpeakerClosed"}},
      {[](FakeRoutine& r) { r.sinks.audio->OnAudioSpeakerLevel(65535); }, {"speakerWave 65535"},
       {"OnAudioSpeakerLevel 65535"}},
      {[](FakeRoutine& r) { r.sinks.audio->OnAudioSpeakerLevel(12, 9007199254740993LL); },
       {"speakerWave 12 9007199254740993"}, {"OnAudioSpeakerLevel 12 9007199254740993"}},
      {[](FakeRoutine& r) { r.sinks.audio->OnAudioSpeakerVolume(65535); }, {"speakerVolume 65535"},
       {"OnAudioSpeakerVolume 65535"}},
      {[](FakeRoutine& r) { r.sinks.audio->OnAudioStreamPlayStatus(2); }, {"streamStatus 2"},
       {"OnAudioStreamPlayStatus 2"}},
      {[](FakeRoutine& r) { r.sinks.audio->OnAudioStreamPlayStatus(-3); }, {"streamStatus -3"},
       {"OnAudioStreamPlayStatus -3"}},
  });
}

TEST_F(ModuleTest, VideoEventsConvertTheirUsersAndTheUnhandledSlotsReachNobody) {
  connect();
  // Static for the same reason as kim(): the lambdas in the rows capture nothing. The empty list
  // must arrive as an empty list, [], and not as nil.
  static std::vector<long long> two = {7, 12}, none;
  // The availability 2 arrives as 1 at both listeners, so it is reduced to yes or no before either
  // is told. For the synced users the controller's line gives only their number, while the
  // delegate's line lists the IDs.
  checkEvents({
      {[](FakeRoutine& r) { r.sinks.video->OnVideoJoinConfirm(1); }, {"videoInit 1"}, {"OnVideoJoinConfirm 1"}},
      {[](FakeRoutine& r) { r.sinks.video->OnVideoJoinConfirm(0); }, {"videoInit 0"}, {"OnVideoJoinConfirm 0"}},
      {[](FakeRoutine& r) { r.sinks.video->OnVideoCameraAvailiable(2); }, {"cameraAvailable 1"},
       {"OnVideoCameraAvailiable 1"}},
      {[](FakeRoutine& r) { r.sinks.video->OnVideoCameraOpened(); }, {"cameraOn"}, {"OnVideoCameraOpened"}},
      {[](FakeRoutine& r) { r.sinks.video->OnVideoCameraClosed(); }, {"cameraOff"}, {"OnVideoCameraClosed"}},
      {[](FakeRoutine& r) { r.sinks.video->OnVideoCameraCurUnavailiable(); }, {}, {}},
      {[](FakeRoutine& r) { r.sinks.video->OnVideoJoin(&kim()); }, {"videoJoin [8 Kim role 4 type 0 data ]"},
       {"OnVideoJoin 8"}},
      {[](FakeRoutine& r) { r.sinks.video->OnVideoLeave(-5); }, {"videoQuit -5"}, {"OnVideoLeave -5"}},
      {[](FakeRoutine& r) { r.sinks.video->OnVideoActived(&kim(), 1); },
       {"videoActive [8 Kim role 4 type 0 data ] 1"}, {"OnVideoActived ptr 1"}},
      {[](FakeRoutine& r) { r.sinks.video->OnVideoDisplay(&kim()); }, {"videoDisplay [8 Kim role 4 type 0 data ]"},
       {"OnVideoDisplay ptr"}},
      {[](FakeRoutine& r) { r.sinks.video->OnVideoUndisplay(7); }, {"videoUndisplay 7"}, {"OnVideoUndisplay 7"}},
      {[](FakeRoutine& r) { r.sinks.video->OnVideoSyncDisplay(1, two); }, {"videoSync 1 [7,12]"},
       {"OnVideoSyncDisplay 1 2"}},
      {[](FakeRoutine& r) { r.sinks.video->OnVideoSyncDisplay(0, none); }, {"videoSync 0 []"},
       {"OnVideoSyncDisplay 0 0"}},
      {[](FakeRoutine& r) { r.sinks.video->OnVideoLayersSizeChanged(1, 2, 3, 4); }, {}, {}},
      {[](FakeRoutine& r) { r.sinks.video->OnVideoPush2Pexip(7); }, {}, {}},
  });
}

TEST_F(ModuleTest, ChatMessagesTakeTheirTextFromTheLastSpanAndTheirSenderFromTheSession) {
  auto lee = std::make_shared<YWUserInfo>();
  lee->userID = 9;
  lee->userName = QStringLiteral("Lee");
  lee->role = 1;
  // The session record for 9 outranks the name sent with the message: the first message below says
  // "ignored" and the delegate still gets Lee with role 1. Sender 5 has no session, so its record
  // is built from the ID and the name.
  others.sessions[9] = lee;
  static std::string icons = "smile,wink";
  connect();
  // Builds a chat event with receiver 8 and message ID m1 fixed. The lambda copies only the
  // pointers, which is enough because every text passed in is a string literal.
  auto message = [](long long sender, const char* name, int type, const char* text, const char* rich) {
    return [=](FakeRoutine& r) { r.sinks.chat->OnChatMessage(sender, 8, name, type, text, rich, "m1"); };
  };
  // The type picks the delegate method: 0 is public, 1 panelist and 2 private, while 3 reaches
  // nobody. With two spans the last one counts, so "a and b" gives b. A span broken by a newline
  // does not match, yet the message is still delivered, with nil for its text. The controller's
  // list is empty for each of these messages.
  checkEvents({
      {[](FakeRoutine& r) { r.sinks.chat->OnChatJoinConfirm(1); }, {"chatInit 1"}, {"OnChatJoinConfirm 1"}},
      {[](FakeRoutine& r) { r.sinks.chat->OnChatMyselfEnable(0); }, {"chatEnabled 0"}, {"OnChatMyselfEnable 0"}},
      {[](FakeRoutine& r) { r.sinks.chat->OnChatEmotionIconUpdate(icons); }, {"chatIcons smile,wink"},
       {"OnChatEmotionIconUpdate smile,wink"}},
      // Who sent it: the session's record, else a new one of the ID and the name ("" for none).
      // The text is decoded and the rich text cut to its SPAN part (none: nil).
      {message(9, "ignored", 0, "<span>h&amp;i</span>", "<b>x</b><SPAN>hi</SPAN>tail"),
       {"public msg[h&i|<SPAN>hi</SPAN>] [9 Lee role 1 type 0 data (nil)]"}, {}},
      {message(5, "", 1, "<SPAN>up</SPAN>", "r"), {"panelist msg[up|(nil)] [5  role 0 type 0 data (nil)]"}, {}},
      {message(5, "Ann", 2, "<span>a</span> and <span>b</span>", ""),
       {"private msg[b|(nil)] [5 Ann role 0 type 0 data (nil)]"}, {}},
      {message(5, "Ann", 0, "no span", "<i>x</i>"), {"public msg[(nil)|(nil)] [5 Ann role 0 type 0 data (nil)]"},
       {}},
      {message(5, "Ann", 0, "<span>two\nlines</span>", "r"), {"public msg[(nil)|(nil)] [5 Ann role 0 type 0 data (nil)]"},
       {}},
      {message(5, "Ann", 3, "<span>hi</span>", "r"), {}, {}},
      {[](FakeRoutine& r) { r.sinks.chat->OnChatCensor(5); }, {}, {}},
      // The adapter's own trailing operations, which the engine never calls, still forward.
      {[](FakeRoutine& r) {
         static_cast<IChatEventOSX*>(r.sinks.chat)->OnChatWithPanelist(&kim(), "<span>p</span>", "rp");
       },
       {"panelist msg[p|(nil)] [8 Kim role 4 type 0 data ]"}, {"OnChatWithPanelist ptr <span>p</span> rp"}},
  });
}

TEST_F(ModuleTest, DocumentEventsReachTheDocumentManagerFirstWithOneConvertedRecord) {
  connect();
  // These pointers are plain numbers and must not be dereferenced. The recording converter prints
  // the number as the ID, so 33 comes out as doc[33].
  RtDocument* doc = reinterpret_cast<RtDocument*>(uintptr_t{33});
  RtPage* page = reinterpret_cast<RtPage*>(uintptr_t{9});
  RtAnnoBase* anno = reinterpret_cast<RtAnnoBase*>(uintptr_t{17});
  // The delegate's arguments are in another order than the engine's: OnDocGotoPage(3, 4, 0) has
  // the document first and arrives as slide 4 3 0, with the page first. The controller and the
  // document manager keep the engine's order. The annotation ID -17 must keep its sign.
  checkEvents({
      {[](FakeRoutine& r) { r.sinks.doc->OnDocJoinConfirm(1); }, {"docInit 1"}, {"OnDocJoinConfirm 1"},
       {"docs.OnDocJoinConfirm 1"}},
      {[=](FakeRoutine& r) { r.sinks.doc->OnDocOpened(doc); }, {"docOpen doc[33]"}, {"OnDocOpened ptr"},
       {"docs.OnDocOpened doc[33]"}},
      {[](FakeRoutine& r) { r.sinks.doc->OnDocClosed(5); }, {"docClose 5"}, {"OnDocClosed 5"}, {"docs.OnDocClosed 5"}},
      {[](FakeRoutine& r) { r.sinks.doc->OnDocGotoPage(3, 4, 0); }, {"slide 4 3 0"}, {"OnDocGotoPage 3 4 0"},
       {"docs.OnDocGotoPage 3 4 0"}},
      {[](FakeRoutine& r) { r.sinks.doc->OnDocGotoPage(3, 4, 2); }, {"slide 4 3 2"}, {"OnDocGotoPage 3 4 2"},
       {"docs.OnDocGotoPage 3 4 2"}},
      {[](FakeRoutine& r) { r.sinks.doc->OnDocSavedOnServer(3, 1, 0); }, {"saved 3 1 0"}, {"OnDocSavedOnServer 3 1 0"},
       {"docs.OnDocSavedOnServer 3 1 0"}},
      {[=](FakeRoutine& r) { r.sinks.doc->OnDocPageReady(3, page); }, {"pageReady page[9] 3"}, {"OnDocPageReady 3 ptr"},
       {"docs.OnDocPageReady 3 page[9]"}},
      // Another's annotation: its record says so whatever the converter made of it.
      {[=](FakeRoutine& r) { r.sinks.doc->OnDocReceiveAnno(3, 4, anno); }, {"anno anno[17 self 0] 4 3"},
       {"OnDocReceiveAnno 3 4 ptr"}, {"docs.OnDocReceiveAnno 3 4 anno[17 self 0]"}},
      {[](FakeRoutine& r) { r.sinks.doc->OnDocRemoveAnno(3, 4, -17); }, {"annoGone -17 4 3"},
       {"OnDocRemoveAnno 3 4 -17"}, {"docs.OnDocRemoveAnno 3 4 -17"}},
      {[](FakeRoutine& r) { r.sinks.doc->OnDocRename(3, "new"); }, {}, {}},
      {[](FakeRoutine& r) { r.sinks.doc->OnPageChanged(3, 4, 5, 6); }, {}, {}},
  });
  // The document manager and the delegate were given the same record.
  ASSERT_TRUE(delegate.lastDocument);
  EXPECT_EQ(delegate.lastDocument, others.managerDocument);
}

TEST_F(ModuleTest, DocumentsComeThroughTheConverterAndAnnotationsGoAsTheirEngineCounterparts) {
  connect();
  fake().openedDocument = reinterpret_cast<RtDocument*>(uintptr_t{21});
  fake().currentDocument = reinterpret_cast<RtDocument*>(uintptr_t{22});
  // The converter turns the engine's pointer into the record that the caller gets, both for a
  // newly opened document and for the current one.
  EXPECT_EQ(piece(manager->openDocumentForPath(QStringLiteral("/d/a.ppt"))), "doc[21]");
  EXPECT_EQ(piece(manager->getCurrentDocument()), "doc[22]");
  EXPECT_EQ(fake().callTexts(), (std::vector<std::string>{"69 DocOpen(/d/a.ppt)", "85 DocGetCurrentDoc()"}));
  // An annotation without an engine counterpart is refused before the engine.
  fake().clearCalls();
  // The engine would say yes to both calls, so a false below can only be the manager's own
  // refusal.
  fake().answer(78, 1);
  fake().answer(80, 1);
  auto drawn = std::make_shared<YWAnnoBase>();
  // A freshly made annotation has no engine counterpart yet. It is refused like the null one on
  // the next line, and the empty call list shows that neither reached the engine.
  EXPECT_FALSE(manager->addAnnotationWithDocumentId(3, 4, drawn));
  EXPECT_FALSE(manager->removeAnnotationWithDocumentId(3, 4, nullptr));
  EXPECT_TRUE(fake().callTexts().empty());
  // Without the converter there is no document record.
  meetingCollaborators().docConverter = nullptr;
  // The engine still has a document to give here, but a caller cannot use the raw pointer, so the
  // answer is null.
  EXPECT_EQ(manager->openDocumentForPath(QStringLiteral("/d/a.ppt")), nullptr);
}

TEST_F(ModuleTest, ASharesBeginningReachesTheDelegateOnlyWhenAnotherSharesAndItsEndAlways) {
  // The adapter compares the sharer's ID with this one: 5 is our own share, 9 is another's.
  others.myID = 5;
  // Two bits that have nothing to do with sharing, so that a change to the whole mode instead of
  // to one bit would show.
  others.showMode = 0x3;
  connect();
  static unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
  checkEvents({
      {[](FakeRoutine& r) { r.sinks.as->OnAsJoinConfirm(1); }, {"shareInit 1"}, {"OnAsJoinConfirm 1"}},
      // Our own share goes to the capture engine, and leaves the show mode alone.
      {[](FakeRoutine& r) { r.sinks.as->OnAsBegin(5); }, {}, {"OnAsBegin 5"}, {"desktop.OnAsBegin 5"}},
  });
  EXPECT_EQ(others.showMode, 0x3);
  checkEvents({{[](FakeRoutine& r) { r.sinks.as->OnAsBegin(9); }, {"shareOn 9"}, {"OnAsBegin 9"}}});
  // Another's share sets bit 0x8 and keeps the rest: 0x3 becomes 0xB.
  EXPECT_EQ(others.showMode, 0x3 | 0x8);
  // Picture data goes to the stream render and the controller, and the delegate hears nothing of
  // it. The end of a share goes to the capture engine as well, whoever was sharing.
  checkEvents({
      {[](FakeRoutine& r) { r.sinks.as->OnAsData(bytes, 6, 2, 1); }, {}, {"OnAsData ptr 6 2 1"},
       {"render.OnAsStreamData ptr 6 2 1"}},
      {[](FakeRoutine& r) { r.sinks.as->OnAsEnd(); }, {"shareOff"}, {"OnAsEnd"}, {"desktop.OnAsEnd"}},
  });
  EXPECT_EQ(others.showMode, 0x3);
  // The end of our own share also reaches the delegate.
  others.showMode = 0x8 | 0x10;
  checkEvents({{[](FakeRoutine& r) { r.sinks.as->OnAsEnd(); }, {"shareOff"}, {"OnAsEnd"}, {"desktop.OnAsEnd"}}});
  EXPECT_EQ(others.showMode, 0x10);
}

TEST_F(ModuleTest, ALocalShareIsKnownByTheEnginesOwnRecordUntilTheMeetingStateIsThere) {
  // Without the meeting state there is no ID of our own to ask for, so the adapter falls back on
  // the user record that the engine holds.
  meetingCollaborators().meetingCenter = nullptr;
  connect();
  fake().myUser = std::make_unique<UserInfo>();
  fake().myUser->llUserID = 6;
  // User 6 matches the engine's record, so the share counts as local and goes to the capture
  // engine. User 7 does not match and goes to the delegate.
  checkEvents({
      {[](FakeRoutine& r) { r.sinks.as->OnAsBegin(6); }, {}, {"OnAsBegin 6"}, {"desktop.OnAsBegin 6"}},
      {[](FakeRoutine& r) { r.sinks.as->OnAsBegin(7); }, {"shareOn 7"}, {"OnAsBegin 7"}},
  });
}

// One state of the capture cache and the result that a pull must give for it. Width and height are
// doubles because the cached size is a platform::Size, which may be fractional or not a number at
// all.
struct PullCase {
  const char* what;
  double width, height;
  int bufferBytes;  // -1: no buffer at all
  bool answer;
};

TEST_F(ModuleTest, AFramePullCopiesExactlyOneWholePictureOrLeavesTheEnginesStringAlone) {
  connect();
  // A picture takes width times height times 3 bytes, so 4 by 2 needs 24 and 23 is refused. 1280.9
  // by 720.2 counts as 1280 by 720, or 2764800 bytes, and the ten bytes beyond that are not part
  // of it. The last two sizes must be rejected before any cast, because converting NaN or 1e10 to
  // a 32-bit int is undefined in C++.
  const std::vector<PullCase> cases = {
      {"nothing captured yet", 0, 0, -1, false},
      {"a fractional size is cut toward zero", 1280.9, 720.2, 1280 * 720 * 3 + 10, true},
      {"a buffer of exactly one picture", 4, 2, 24, true},
      {"one byte short", 4, 2, 23, false},
      {"a zero width", 0, 2, 24, false},
      {"a width that is no number", std::nan(""), 2, 24, false},
      {"a size past what 32 bits hold", 1e10, 1e10, 24, false},
  };
  for (const PullCase& c : cases) {
    SCOPED_TRACE(c.what);
    others.cacheSize = platform::Size{c.width, c.height};
    others.cacheBuffer = c.bufferBytes < 0 ? QByteArray() : QByteArray(c.bufferBytes, '\0');
    // The pattern repeats every 251 bytes, a prime, so it does not fall in step with the rows and
    // a copy from a wrong offset is likely to show.
    for (int i = 0; i < others.cacheBuffer.size(); ++i) others.cacheBuffer[i] = static_cast<char>(i % 251);
    // These values mark the outputs as untouched. A refused pull must leave all three as they are,
    // not just return 0.
    std::string data = "kept";
    int w = -1, h = -1;
    // The sink is called directly here, since the engine pulls a frame and uses the result at once
    // instead of posting an event.
    EXPECT_EQ(fake().sinks.as->OnAsCaptureData(data, w, h), c.answer ? 1 : 0);
    // Each pull asks for the next picture.
    EXPECT_EQ(others.journal.take(), std::vector<std::string>{"desktop.capture"});
    if (c.answer) {
      const int pw = static_cast<int>(c.width), ph = static_cast<int>(c.height);
      EXPECT_EQ(w, pw);
      EXPECT_EQ(h, ph);
      // Only the picture is compared, so spare bytes copied from the end of the buffer would make
      // the strings differ in length. The cast to qsizetype keeps the product from being worked
      // out in int.
      EXPECT_EQ(QByteArray::fromStdString(data), others.cacheBuffer.left(qsizetype{pw} * ph * 3));
    } else {
      EXPECT_EQ(data, "kept");
      EXPECT_EQ(w, -1);
      EXPECT_EQ(h, -1);
    }
  }
  // The rate comes from the capture engine; without one the engine is left to its default.
  others.fps = 12;
  EXPECT_EQ(fake().sinks.as->OnAsQueryFps(), 12);
  // With no capture engine the pull must fail softly: 0 with the outputs untouched, and -1 for the
  // rate.
  meetingCollaborators().desktopEngine = nullptr;
  std::string data = "kept";
  int w = -1, h = -1;
  EXPECT_EQ(fake().sinks.as->OnAsCaptureData(data, w, h), 0);
  EXPECT_EQ(fake().sinks.as->OnAsQueryFps(), -1);
  EXPECT_EQ(data, "kept");
}

// A capture engine that runs the test's step where the pull asks it for the next picture.
class SteppedDesktop : public QVDesktopEngineBase {
 public:
  void OnAsBegin(int64_t) override {}
  void OnAsEnd() override {}
  int OnAsQueryFps() override { return 10; }
  // The pull calls this once it has taken the frame, which makes it the place where a test can act
  // in the middle of a pull.
  void OnAsCaptureDataPerformFromThreadMode() override { step(); }
  // Does nothing until a test sets it, so a pull works without one.
  std::function<void()> step = [] {};
};

// The pull asks for the next picture after it has taken the frame and before it copies it, so
// that the capture worker can swap in the next frame meanwhile: there another thread takes the
// lock and rewrites the frame in place, and the pull still copies the picture it found.
TEST_F(ModuleTest, APullCopiesTheFrameItFoundWhileTheEnginesLockIsFree) {
  connect();
  SteppedDesktop desktop;
  meetingCollaborators().desktopEngine = &desktop;
  // The cache below shares its bytes with this array until one of them is written to. The later
  // fill detaches the cache, so found keeps its 24 letters a for the comparison.
  const QByteArray found(4 * 2 * 3, 'a');
  desktop.cacheSize = platform::Size{4, 2};
  desktop.cacheBuffer = found;
  std::string data = "kept";
  std::string beforeTheCopy;
  bool lockWasFree = false;
  desktop.step = [&] {
    // Remembers what the engine's string held at this moment, to prove afterwards that the copy
    // had not been made yet.
    beforeTheCopy = data;
    // The lock has to be tried from another thread, because trying it on the pull's own thread
    // would not show whether a worker could get it. The get() waits for the rewrite to finish
    // before the pull goes on.
    lockWasFree = std::async(std::launch::async, [&] {
                    // This must be try_lock. If the pull held the lock, a plain lock would wait
                    // for the pull while the pull waits for this thread, and the test would hang
                    // instead of failing.
                    if (!desktop.lock().try_lock()) return false;
                    desktop.cacheBuffer.fill('b');
                    desktop.cacheSize = platform::Size{2, 2};
                    desktop.lock().unlock();
                    return true;
                  }).get();
  };
  int w = -1, h = -1;
  EXPECT_EQ(fake().sinks.as->OnAsCaptureData(data, w, h), 1);
  EXPECT_TRUE(lockWasFree) << "the pull held the lock while the next picture was asked for";
  EXPECT_EQ(beforeTheCopy, "kept");
  EXPECT_EQ(QByteArray::fromStdString(data), found);
  // The size must come from the same moment as the bytes. Read after the step it would be 2 by 2,
  // and the engine would get a picture that does not fit its dimensions.
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 2);
  // The next pull takes the rewritten frame.
  desktop.step = [] {};
  EXPECT_EQ(fake().sinks.as->OnAsCaptureData(data, w, h), 1);
  // The buffer still has 24 bytes, but the size is now 2 by 2, so only the first 12 are copied.
  EXPECT_EQ(QByteArray::fromStdString(data), QByteArray(2 * 2 * 3, 'b'));
}

TEST_F(ModuleTest, QuestionEventsPutEnabledFirstAndMapUnknownStatesToMinusOne) {
  connect();
  static CQaQuestion question;
  question.strId = "q1";
  question.strContent = "why?";
  question.strOwnerName = "Kim";
  question.llOwnerId = 8;
  // Above 2147483647, so a signed 32-bit type on the way would make the time negative.
  question.dwTime = 4000000000u;
  question.bPublished = 1;
  // Three answers with different IDs, texts and times show that the converted record keeps all of
  // them and in their order.
  for (int i = 1; i <= 3; ++i) {
    auto* answer = new CQaAnswer;
    answer->strId = "a" + std::to_string(i);
    answer->strContent = "so" + std::to_string(i);
    answer->strOwnerName = "Lee";
    answer->llOwnerId = 9;
    answer->dwTime = static_cast<DWORD>(i);
    question.answers.push_back(answer);
  }
  // A question with nothing filled in converts to empty texts and zeros, and is not refused.
  static CQaQuestion bare;
  const std::string converted =
      "q[q1 why? by 8 Kim at 4000000000 pub 1 pushed 0 answers (a1 so1 9 Lee 1) (a2 so2 9 Lee 2) (a3 so3 9 Lee 3)]";
  // The engine reports the settings with the enabled flag last and the delegate takes it first, so
  // 1 0 1 arrives as 1 1 0. State 5 is known and passes through; 9 and 12 become -1 for the
  // delegate, while the controller still sees the raw number.
  checkEvents({
      {[](FakeRoutine& r) { r.sinks.qa->OnQaJoinConfirm(1); }, {"qaInit 1"}, {"OnQaJoinConfirm 1"}},
      // Only the low byte counts.
      {[](FakeRoutine& r) { r.sinks.qa->OnQaJoinConfirm(0x100); }, {"qaInit 0"}, {"OnQaJoinConfirm 0"}},
      {[](FakeRoutine& r) { r.sinks.qa->OnQaSettingUpdate(1, 0, 1); }, {"qaSettings 1 1 0"},
       {"OnQaSettingUpdate 1 0 1"}},
      {[](FakeRoutine& r) { r.sinks.qa->OnQaSettingUpdate(0, 1, 0); }, {"qaSettings 0 0 1"},
       {"OnQaSettingUpdate 0 1 0"}},
      {[](FakeRoutine& r) { r.sinks.qa->OnQaQuestion(&question, 5); }, {"question " + converted + " 5"},
       {"OnQaQuestion ptr 5"}},
      {[](FakeRoutine& r) { r.sinks.qa->OnQaQuestion(&question, 9); }, {"question " + converted + " -1"},
       {"OnQaQuestion ptr 9"}},
      {[](FakeRoutine& r) { r.sinks.qa->OnQaQuestion(&bare, 12); },
       {"question q[  by 0  at 0 pub 0 pushed 0 answers] -1"}, {"OnQaQuestion ptr 12"}},
  });
}

TEST_F(BridgeTest, WithoutAnEngineObjectDocumentsAreNullAndTheQuestionHistoryModeStillReachesTheEngine) {
  // There is no connect in this test, so the manager has no engine object to ask. It must answer
  // null and not create one.
  EXPECT_EQ(manager->openDocumentForPath(QStringLiteral("/d/a.ppt")), nullptr);
  EXPECT_EQ(manager->getCurrentDocument(), nullptr);
  EXPECT_EQ(manager->qaHistoryMode(), 0);
  manager->setQaHistoryMode(1);
  EXPECT_EQ(manager->qaHistoryMode(), 1);
  // This is 4294967298. The manager keeps the whole number, while the engine takes an int and gets
  // the low 32 bits, which are 2.
  manager->setQaHistoryMode((int64_t{1} << 32) + 2);
  EXPECT_EQ(manager->qaHistoryMode(), (int64_t{1} << 32) + 2);
  // Both settings arrived although no instance was ever made, so this mode does not go through the
  // engine object and can be set before a connect.
  EXPECT_EQ(engine.qaHistoryOff, (std::vector<int>{1, 2}));
  EXPECT_EQ(engine.instancesMade, 0);
}

TEST_F(ModuleTest, VoteEventsConvertTheirGroupAndCardsOfTypeThreeReachOnlyTheController) {
  connect();
  static CVoteGroup group;
  group.strId = "v1";
  group.strSubject = "Lunch";
  // Two empty questions are enough, since the expected text gives only their number.
  group.vecQuestion.resize(2);
  using Items = std::list<std::pair<int, std::string>>;
  // The repeated list has three entries but two different IDs. The controller's line counts 3,
  // while the delegate gets a map in which the text C has replaced A.
  static const Items repeated = {{1, "A"}, {2, "B"}, {1, "C"}}, empty, one = {{1, "A"}};
  static const std::list<std::pair<int, bool>> results = {{4, true}, {5, false}};
  static const std::list<int> chosen = {1, 3};
  const std::string v = "vote[v1 Lunch questions 2]";
  // Each vote event passes the group on converted and leaves the user ID 7 to the controller
  // alone. The byte 0xff is not valid UTF-8, so that address becomes nil for both listeners, yet
  // the event is still delivered. Cards and card results of type 3 stop at the controller.
  checkEvents({
      {[](FakeRoutine& r) { r.sinks.vote->OnVoteJoinConfirm(1); }, {"voteInit 1"}, {"OnVoteJoinConfirm 1"}},
      {[](FakeRoutine& r) { r.sinks.vote->OnVoteAdd(&group, 7); }, {"voteAdd " + v}, {"OnVoteAdd ptr 7"}},
      {[](FakeRoutine& r) { r.sinks.vote->OnVoteDel(&group, 7); }, {"voteDel " + v}, {"OnVoteDel ptr 7"}},
      {[](FakeRoutine& r) { r.sinks.vote->OnVotePublish(&group, 7); }, {"votePublish " + v}, {"OnVotePublish ptr 7"}},
      {[](FakeRoutine& r) { r.sinks.vote->OnVotePublishResult(&group, 7); }, {"voteResult " + v},
       {"OnVotePublishResult ptr 7"}},
      {[](FakeRoutine& r) { r.sinks.vote->OnVoteSubmit(&group, 7); }, {"voteSubmit " + v}, {"OnVoteSubmit ptr 7"}},
      {[](FakeRoutine& r) { r.sinks.vote->OnVoteDeadline(&group, 7); }, {"voteEnd " + v}, {"OnVoteDeadline ptr 7"}},
      {[](FakeRoutine& r) { r.sinks.vote->OnVotePostUrl("http://v", 7); }, {"voteUrl http://v"},
       {"OnVotePostUrl http://v 7"}},
      {[](FakeRoutine& r) { r.sinks.vote->OnVotePostUrl("\xff", 7); }, {"voteUrl (nil)"}, {"OnVotePostUrl (nil) 7"}},
      // A repeated item ID keeps the last text.
      {[](FakeRoutine& r) { r.sinks.vote->OnCardPublish(1, repeated, 30); }, {"card {1:C,2:B} 1"},
       {"OnCardPublish 1 3 30"}},
      {[](FakeRoutine& r) { r.sinks.vote->OnCardPublish(2, empty, 0); }, {"card {} 2"}, {"OnCardPublish 2 0 0"}},
      {[](FakeRoutine& r) { r.sinks.vote->OnCardPublish(3, one, 0); }, {}, {"OnCardPublish 3 1 0"}},
      {[](FakeRoutine& r) { r.sinks.vote->OnCardResultPublish(1, 9, results); }, {"cardResult [4/1,5/0] 1 9"},
       {"OnCardResultPublish 1 9 2"}},
      {[](FakeRoutine& r) { r.sinks.vote->OnCardResultPublish(3, 9, results); }, {}, {"OnCardResultPublish 3 9 2"}},
      {[](FakeRoutine& r) { r.sinks.vote->OnCardSubmit(7, chosen); }, {"cardSubmit [1,3] 7"}, {"OnCardSubmit 7 2"}},
      {[](FakeRoutine& r) { r.sinks.vote->OnCardEnd(); }, {"cardEnd 1"}, {"OnCardEnd"}},
      {[](FakeRoutine& r) {
         r.sinks.vote->OnVieToAnswerFirstStart(1, 2);
         r.sinks.vote->OnVieToAnswerFirstEnd();
         r.sinks.vote->OnVieToAnswerFirstSubmit(7, "x");
       },
       {}, {}},
  });
}

TEST_F(ModuleTest, MediaEventsSetTheItemsStateAndAlwaysReachTheMediaManager) {
  connect();
  // One item serves all the rows, so each expected state also shows that nothing of the previous
  // event's state is left over.
  static LiveodItem item("Song", "m1", 2);
  // Builds the line for both listeners, since the delegate and the media manager must get the item
  // in the same state.
  const auto withState = [](const char* who, int state) {
    return std::string(who) + " item[m1 Song type 2 local 0 state " + std::to_string(state) + "]";
  };
  // The event decides the state: start gives 2, playing 4, skip and pause both 8, stop and a newly
  // added resource 0. A failure with an empty ID is passed on as it is.
  checkEvents({
      {[](FakeRoutine& r) { r.sinks.lod->OnLodJoinConfirm(1); }, {"lodInit 1"}, {"OnLodJoinConfirm 1"},
       {"media.OnLodJoinConfirm 1"}},
      {[](FakeRoutine& r) { r.sinks.lod->OnLodStart(&item); }, {withState("lodStart", 2)}, {"OnLodStart ptr"},
       {withState("media.OnLodStart", 2)}},
      {[](FakeRoutine& r) { r.sinks.lod->OnLodPlaying(&item); }, {withState("lodPlaying", 4)}, {"OnLodPlaying ptr"},
       {withState("media.OnLodPlaying", 4)}},
      {[](FakeRoutine& r) { r.sinks.lod->OnLodSkip(&item); }, {withState("lodSkip", 8)}, {"OnLodSkip ptr"},
       {withState("media.OnLodSkip", 8)}},
      {[](FakeRoutine& r) { r.sinks.lod->OnLodPause(&item); }, {withState("lodPause", 8)}, {"OnLodPause ptr"},
       {withState("media.OnLodPause", 8)}},
      {[](FakeRoutine& r) { r.sinks.lod->OnLodStop(&item); }, {withState("lodStop", 0)}, {"OnLodStop ptr"},
       {withState("media.OnLodStop", 0)}},
      {[](FakeRoutine& r) { r.sinks.lod->OnLodResourceAdd(&item); }, {withState("lodAdd", 0)},
       {"OnLodResourceAdd ptr"}, {withState("media.OnLodResourceAdd", 0)}},
      {[](FakeRoutine& r) { r.sinks.lod->OnLodFailed(""); }, {"lodFailed "}, {"OnLodFailed "}, {"media.OnLodFailed "}},
      {[](FakeRoutine& r) { r.sinks.lod->OnLodResourceRemove("m1"); }, {"lodRemove m1"}, {"OnLodResourceRemove m1"},
       {"media.OnLodResourceRemove m1"}},
  });
  // Nobody listening but the media manager.
  manager->setLodDelegate(nullptr);
  manager->lodController = nullptr;
  checkEvents({
      {[](FakeRoutine& r) { r.sinks.lod->OnLodStart(&item); }, {}, {}, {withState("media.OnLodStart", 2)}},
      {[](FakeRoutine& r) { r.sinks.lod->OnLodFailed("m1"); }, {}, {}, {"media.OnLodFailed m1"}},
  });
}

// Whose thread each listener ran on, line by line.
std::vector<std::string> linesOn(Journal& journal, std::thread::id expected) {
  // The thread IDs are read before take(), which empties the journal. A listener that ran on
  // another thread fails here, and its lines are still returned for the caller's comparison.
  for (std::thread::id id : journal.threads()) EXPECT_EQ(id, expected);
  return journal.take();
}

TEST_F(ModuleTest, EventsFromTheEnginesWorkerThreadsArePassedOnThereWithoutChangingThreads) {
  connect();
  static char frame[5] = "abcd";
  // raiseOnWorker returns the worker's thread ID once the event has been handled, so the journals
  // can be read straight afterwards without waiting.
  const std::thread::id decode = engine.raiseOnWorker("video-decode", [](FakeRoutine& r) {
    r.sinks.video->OnVideoData4Render(7, 2, 1, 6, 1.5f, frame, 4);
    std::memcpy(frame, "wxyz", 4);  // the engine reuses its buffer at once
  });
  // If the worker were this thread, the checks below would pass without proving anything.
  EXPECT_NE(decode, std::this_thread::get_id());
  EXPECT_EQ(linesOn(raw->journal, decode), std::vector<std::string>{"OnVideoData4Render 7 2 1 6 1.5 ptr 4"});
  // The render recorded abcd although the buffer was overwritten right after the call. A listener
  // has to use or copy the frame before it returns, so the event cannot be put off to another
  // thread.
  EXPECT_EQ(linesOn(others.journal, decode), std::vector<std::string>{"render.OnVideoData4Render 7 2 1 6 1.5 abcd"});

  static CQaQuestion question;
  question.strId = "q1";
  const std::thread::id questions =
      engine.raiseOnWorker("questions", [](FakeRoutine& r) { r.sinks.qa->OnQaQuestion(&question, 1); });
  EXPECT_EQ(linesOn(raw->journal, questions), std::vector<std::string>{"OnQaQuestion ptr 1"});
  // The delegate too is called on the worker thread, so a delegate that touches widgets has to
  // change threads itself.
  EXPECT_EQ(linesOn(delegate.journal, questions),
            std::vector<std::string>{"question q[q1  by 0  at 0 pub 0 pushed 0 answers] 1"});

  // A picture of one pixel, which is exactly the three bytes of "rgb".
  others.cacheSize = platform::Size{1, 1};
  others.cacheBuffer = QByteArray("rgb");
  std::string pulled;
  int fps = 0;
  const std::thread::id encode = engine.raiseOnWorker("share-encode", [&](FakeRoutine& r) {
    fps = r.sinks.as->OnAsQueryFps();
    int w = 0, h = 0;
    r.sinks.as->OnAsCaptureData(pulled, w, h);
  });
  EXPECT_EQ(fps, 10);
  EXPECT_EQ(pulled, "rgb");
  // The controller hears of the rate query but not of the pull, which only the capture engine
  // sees.
  EXPECT_EQ(linesOn(raw->journal, encode), std::vector<std::string>{"OnAsQueryFps"});
  EXPECT_EQ(linesOn(others.journal, encode), (std::vector<std::string>{"desktop.OnAsQueryFps", "desktop.capture"}));

  static unsigned char picture[3] = {1, 2, 3};
  const std::thread::id shareDecode =
      engine.raiseOnWorker("share-decode", [](FakeRoutine& r) { r.sinks.as->OnAsData(picture, 3, 1, 1); });
  EXPECT_EQ(linesOn(raw->journal, shareDecode), std::vector<std::string>{"OnAsData ptr 3 1 1"});
  EXPECT_EQ(linesOn(others.journal, shareDecode), std::vector<std::string>{"render.OnAsStreamData ptr 3 1 1"});
  // The question's line was taken above, so an empty journal means that neither the pull nor the
  // shared picture reached the delegate.
  EXPECT_TRUE(delegate.journal.take().empty());
}

TEST_F(ModuleTest, TheFileTransferAdapterForwardsButIsNeverRegistered) {
  connect();
  EXPECT_EQ(fake().sinks.ft, nullptr);
  // The other eight were registered; this one never was.
  const std::vector<std::string> calls = engine.journal();
  // Finding the vote registration once shows that the journal really covers the registrations,
  // which gives the zero for the file sink its meaning.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "12 SetVoteEvent(ptr)"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "13 SetFtEvent(ptr)"), 0);
  // Built by hand, since the manager makes none. It needs only the manager, through which it finds
  // the controller.
  IFileEventOSX adapter(manager.get());
  adapter.OnFtJoinConfirm(1);
  adapter.OnFtNewFile(5, "a.txt", 10, 7);
  adapter.OnFtUploadProgress(5, 0.5f);
  EXPECT_EQ(raw->journal.take(),
            (std::vector<std::string>{"OnFtJoinConfirm 1", "OnFtNewFile 5 a.txt 10 7", "OnFtUploadProgress 5 0.5"}));
}

}  // namespace
}  // namespace bridge_test

namespace bridge_test {
namespace {

// The real collaborators of the camera, documents, multimedia and sharing folders, installed:
// with no camera and no picture each answers that it has nothing while the events still reach the
// delegates; a document converts into its record.
TEST_F(ModuleTest, TheSubsystemsPresentFormsAnswerThatTheyHaveNothing) {
  // An empty table takes out the recorders of the fixture, so that whatever is found below was put
  // there by the install calls.
  meetingCollaborators() = YWMeetingCollaborators();
  YWCameraEngine::install();
  YWCameraRender::install();
  YWVideoRender::install();
  YWDocManager::install();
  YWDocConverter::install();
  YWLodManager::install();
  QVMultiTitleViewManage::install();
  QVDesktopEngine::install();
  YWASStreamRender::install();
  const YWMeetingCollaborators& table = meetingCollaborators();
  // The slots have different pointer types, and const void* lets one loop check them all.
  // annoConverter must be filled too, although no install call bears its name.
  for (const void* slot : std::initializer_list<const void*>{
           table.cameraEngine, table.cameraRender, table.videoRender, table.docManager, table.docConverter,
           table.annoConverter, table.lodManager, table.titleViewManager, table.desktopEngine, table.asStreamRender})
    EXPECT_NE(slot, nullptr);
  EXPECT_EQ(table.meetingCenter, nullptr);  // the meeting state installs its own
  // The sinks used from here on exist only after a connect.
  connect();

  IVideoEvent& video = *fake().sinks.video;
  EXPECT_EQ(video.OnVideoStartCaptureVideo(nullptr, "cam", 640, 480, 15), 0);
  // A refused start must not leave the render marked as running.
  EXPECT_FALSE(YWCameraRender::sharedInstance()->isStart);
  EXPECT_EQ(video.OnVideoNumberOfCaptureDevices(), 0);
  std::string shortName, uniqueName;
  // With no devices even index 0 is out of range.
  EXPECT_EQ(video.OnVideoGetDevice(0, shortName, uniqueName), 0);
  static char frame[4] = {};
  // There is no result to check: a frame for a user without a view just has to return.
  video.OnVideoData4Render(7, 2, 1, 6, 1.0f, frame, 4);

  std::string data = "kept";
  int w = -1, h = -1;
  EXPECT_EQ(fake().sinks.as->OnAsCaptureData(data, w, h), 0);
  EXPECT_EQ(data, "kept");
  EXPECT_EQ(fake().sinks.as->OnAsQueryFps(), 10);
  // Sharing a window lowers the rate from 10 to 6.
  QVDesktopEngine::sharedInstance()->myModeState = QVDesktopEngine::kWindow;
  EXPECT_EQ(fake().sinks.as->OnAsQueryFps(), 6);
  // The shared instance outlives this test, so the mode is put back for whoever uses it next.
  QVDesktopEngine::sharedInstance()->myModeState = 0;

  static LiveodItem item("Song", "m1", 1);
  // Here a real object is needed and not a number cast to a pointer, because the real converter
  // reads the fields behind it.
  static RtDocument document;
  document.id = 33;
  RtDocument* doc = &document;
  // The direct calls on the sinks above have already written lines, which would otherwise be
  // counted with the first row.
  raw->journal.take();
  delegate.journal.take();
  // No row has a fourth list, since the real collaborators write to no journal. The item has type
  // 1 and is marked local 1, where type 2 gave local 0.
  checkEvents({
      {[=](FakeRoutine& r) { r.sinks.doc->OnDocOpened(doc); }, {"docOpen doc[33]"}, {"OnDocOpened ptr"}},
      {[](FakeRoutine& r) { r.sinks.as->OnAsBegin(9); }, {"shareOn 9"}, {"OnAsBegin 9"}},
      {[](FakeRoutine& r) { r.sinks.lod->OnLodStart(&item); }, {"lodStart item[m1 Song type 1 local 1 state 2]"},
       {"OnLodStart ptr"}},
  });
  // Only the bit for another's share is checked, because the real object may have other bits of
  // its mode set.
  EXPECT_EQ(QVMultiTitleViewManage::sharedInstance()->viewShowMode() & 8, 8);
  checkEvents({{[](FakeRoutine& r) { r.sinks.as->OnAsEnd(); }, {"shareOff"}, {"OnAsEnd"}}});
  EXPECT_EQ(QVMultiTitleViewManage::sharedInstance()->viewShowMode() & 8, 0);
}

}  // namespace
}  // namespace bridge_test
