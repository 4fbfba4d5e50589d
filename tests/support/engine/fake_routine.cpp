/*
 * Stands in for the engine in tests: it records the calls made on a routine, returns values set
 * beforehand and delivers events when a test asks. A FakeRoutine method hands its slot number and
 * argument text to Record(), which keeps the call and adds it to the shared FakeEngine's journal;
 * the usual return is Answer() for that slot. Events wait in pending_, or in crossPending_ when
 * they come from other threads, until YwHeartBeat() runs them against the current routine. Slots
 * run from 0 to 192, and Record() and Answer() must be given the same number within a method.
 */
#include "tests/support/engine/fake_routine.h"

#include <pthread.h>

namespace fake_engine {

// Text is recorded as it is, without quotes or escapes, so an empty string adds no characters of
// its own.
std::string Arg(const std::string& text) { return text; }

// Writes the fields rather than the address, so a test can compare the values passed and the
// record does not depend on the struct living on. The order of the fields is part of the expected
// text: 1, 0, 640, 480, 15, 1, 5 and 100 give "{1 0 640 480 15 1 5 100}".
std::string Arg(ExtraInitParam* p) {
  if (p == nullptr) return "null";
  return "{" + std::to_string(p->enablePhoneSupport) + " " + std::to_string(p->autoRecordOnServer) + " " +
         std::to_string(p->videoMaxWidth) + " " + std::to_string(p->videoMaxHeight) + " " +
         std::to_string(p->videoMaxFps) + " " + std::to_string(p->videoAutoFps) + " " +
         std::to_string(p->fileshareMaxFileQuantity) + " " + std::to_string(p->fileshareMaxSizePerFile) + "}";
}

// Sets what the method with this slot returns from now on. A second value for the same slot
// replaces the first, and reading it does not use it up. It is stored as long long and cast by the
// method to its own return type. Methods that return a stored object instead, such as DocOpen() at
// slot 69, do not read it.
void FakeRoutine::answer(int slot, long long value) {
  std::lock_guard<std::mutex> hold(lock_);
  answers_[slot] = value;
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on
// recording.
std::vector<Call> FakeRoutine::calls() const {
  std::lock_guard<std::mutex> hold(lock_);
  return calls_;
}

// Works on the copy from calls(), so lock_ is not held while the texts are built; taking it here
// around calls() would lock the same std::mutex twice. The result keeps call order and is empty if
// the slot was not called.
std::vector<std::string> FakeRoutine::callsTo(int slot) const {
  std::vector<std::string> out;
  for (const Call& call : calls())
    if (call.slot == slot) out.push_back(call.text());
  return out;
}

std::vector<std::string> FakeRoutine::callTexts() const {
  std::vector<std::string> out;
  for (const Call& call : calls()) out.push_back(call.text());
  return out;
}

// Forgets the routine's own calls only; the engine's journal and the answers stay as they are.
void FakeRoutine::clearCalls() {
  std::lock_guard<std::mutex> hold(lock_);
  calls_.clear();
}

// A call goes to two places: calls_ for questions about one method, and the engine's journal for
// the order of calls across the routine and the engine's free functions. The arguments are turned
// into text before the method writes any output parameter, so the record shows the values that
// came in.
void FakeRoutine::Record(int slot, const char* name, const Args& args) {
  Call call{slot, name, args.text()};
  {
    std::lock_guard<std::mutex> hold(lock_);
    calls_.push_back(call);
  }
  // Done after the block above has released the routine's lock, because note() takes the engine's
  // own; the two are not held together here.
  FakeEngine::shared().note(call.text());
}

// A slot with no answer gives 0, which the methods turn into a false BOOL, a zero number or the
// text "0". A test that needs a success must set it first, for example answer(4, 1) before Join().
long long FakeRoutine::Answer(int slot) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = answers_.find(slot);
  return it != answers_.end() ? it->second : 0;
}

// Gives a pointer into users, not a copy: writes through it change what later lookups see, and
// erasing the entry leaves the pointer dangling. An unknown id gives null. Nothing is recorded
// here; GetUserInfoByID() does that.
UserInfo* FakeRoutine::FindUser(LONGLONG userId) {
  auto it = users.find(userId);
  return it != users.end() ? &it->second : nullptr;
}

// One engine serves the whole process, because the entry table holds plain function pointers that
// carry no object. It is built on first use and lives until exit, so its state passes from one
// test to the next unless reset() is called.
FakeEngine& FakeEngine::shared() {
  static FakeEngine engine;
  return engine;
}

namespace {
// Keeps the level twice: in logLevels for its value and in the journal for its place among the
// other calls.
void setLogLevel(int level) {
  FakeEngine::shared().logLevels.push_back(level);
  FakeEngine::shared().note("set_log_level(" + std::to_string(level) + ")");
}
// Kept in its list only; this call adds no journal line, so its order against other calls is not
// recorded.
void setQaHistoryOff(int off) { FakeEngine::shared().qaHistoryOff.push_back(off); }
void clearPlayBuffer() {
  ++FakeEngine::shared().playBufferClears;
  FakeEngine::shared().note("clear_audio_playbuffer()");
}
void allowLodWithMic() {
  ++FakeEngine::shared().lodWithMicAllowed;
  FakeEngine::shared().note("set_allow_lod_with_mic()");
}
// Calls each once per device of the chosen list, 1 for microphones and 2 for speakers, then
// returns how many there were. Another kind, or a null callback, gives -1, while an empty list
// gives 0 with no callback. With two speakers, kind 2 makes two calls and returns 2.
int listAudioDevices(int kind, void (*each)(void*, const char*, const char*, int), void* context) {
  FakeEngine& engine = FakeEngine::shared();
  if ((kind != 1 && kind != 2) || each == nullptr) return -1;
  const std::vector<FakeEngine::AudioDevice>& devices = kind == 1 ? engine.microphones : engine.speakers;
  // The C strings belong to the device entries, so a callback that wants them later must copy
  // them, and it must not change the list being walked.
  for (const FakeEngine::AudioDevice& d : devices) each(context, d.name.c_str(), d.uniqueId.c_str(), d.current ? 1 : 0);
  return static_cast<int>(devices.size());
}
}  // namespace

// The lambda runs once, on the first call, and later callers get the same table. Its functions
// find their state through shared(), so the table stays valid across reset().
const EngineEntry& FakeEngine::entry() {
  static const EngineEntry table = [] {
    EngineEntry e;
    e.RoutineInstance = &FakeEngine::RoutineInstance;
    e.RoutineRelease = &FakeEngine::RoutineRelease;
    e.YwHeartBeat = &FakeEngine::YwHeartBeat;
    e.YwSetHeartBeatWake = &FakeEngine::YwSetHeartBeatWake;
    e.YwHeartBeatDueMs = &FakeEngine::YwHeartBeatDueMs;
    e.set_log_level = &setLogLevel;
    e.set_qa_history_off = &setQaHistoryOff;
    e.clear_audio_playbuffer = &clearPlayBuffer;
    e.set_allow_lod_with_mic = &allowLodWithMic;
    e.list_audio_devices = &listAudioDevices;
    return e;
  }();
  return table;
}

// Empties the shared engine between tests. Device lists and the wake callback go too, so a test
// sets them up after this call, not before. The routine is destroyed without a RoutineRelease()
// line in the journal. routine_ and pending_ are cleared without a lock, so this belongs on the
// thread that runs the heartbeats.
void FakeEngine::reset() {
  routine_.reset();
  pending_.clear();
  instancesMade = heartBeats = deepestHeartBeat = playBufferClears = lodWithMicAllowed = 0;
  dueMs = -1;
  logLevels.clear();
  qaHistoryOff.clear();
  microphones.clear();
  speakers.clear();
  {
    // Waiting for this lock lets a wake in progress finish before its context is forgotten. The
    // block ends before lock_ is taken, so the two are not nested.
    std::lock_guard<std::mutex> wakeHold(wakeLock_);
    wake_ = nullptr;
    wakeContext_ = nullptr;
  }
  std::lock_guard<std::mutex> hold(lock_);
  journal_.clear();
  crossPending_.clear();
}

// pending_ has no lock, so this is for the thread that runs YwHeartBeat(); other threads use
// postFromThread().
void FakeEngine::post(std::function<void(FakeRoutine&)> event) { pending_.push_back(std::move(event)); }

// The room sink is looked up when the event is delivered, not when it is posted, so a sink set in
// between receives it. If none is set by then, the event is dropped. The callable is copied into
// the queue, so anything it refers to must last until that beat.
void FakeEngine::postRoom(std::function<void(IRoomEvent&)> event) {
  post([event](FakeRoutine& routine) {
    if (routine.sinks.room != nullptr) event(*routine.sinks.room);
  });
}

// Queues first and wakes second: in the other order the woken thread could run a heartbeat, find
// nothing and go back to waiting with the event still queued. The event moves to pending_ in the
// next YwHeartBeat(), so it runs on that thread and not on this one.
void FakeEngine::postFromThread(std::function<void(FakeRoutine&)> event) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    crossPending_.push_back(std::move(event));
  }
  // Held during the callback, so YwSetHeartBeatWake() cannot return while the old wake is still
  // running. The callback must therefore not set the wake or call postFromThread() itself, as that
  // would lock wakeLock_ again. It may call note(), since lock_ is free by now.
  std::lock_guard<std::mutex> hold(wakeLock_);
  if (wake_ != nullptr) wake_(wakeContext_);
}

// Once this returns, postFromThread() is no longer inside the earlier callback and will not call
// it again, so the owner may free the old context. A null wake clears the context as well.
void FakeEngine::YwSetHeartBeatWake(void (*wake)(void* context), void* context) {
  FakeEngine& engine = shared();
  std::lock_guard<std::mutex> hold(engine.wakeLock_);
  engine.wake_ = wake;
  engine.wakeContext_ = wake != nullptr ? context : nullptr;
}

// Runs work on a named thread and waits for it, which keeps the captured references valid and lets
// id be read without a lock. With no routine, work is skipped and the id still comes back. work
// must not wait for the calling thread, which is blocked in join(), and must not let an exception
// out, because that would end the process.
std::thread::id FakeEngine::raiseOnWorker(const std::string& name, std::function<void(FakeRoutine&)> work) {
  std::thread::id id;
  FakeRoutine* routine = routine_.get();
  std::thread worker([&] {
    // Linux allows 15 characters and a terminating zero; a longer name would be refused as a
    // whole, not shortened. "capture-audio-worker" becomes "capture-audio-w".
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    id = std::this_thread::get_id();
    if (routine != nullptr) work(*routine);
  });
  worker.join();
  return id;
}

std::vector<std::string> FakeEngine::journal() const {
  std::lock_guard<std::mutex> hold(lock_);
  return journal_;
}

// Takes lock_ itself, so a caller must not hold it: the mutex is not recursive. Lines from several
// threads are kept in the order in which they got the lock.
void FakeEngine::note(const std::string& line) {
  std::lock_guard<std::mutex> hold(lock_);
  journal_.push_back(line);
}

// Creates the routine on the first call and hands out the same one until it is released, so
// instancesMade counts creations, not calls: two calls, a release and a third call give 2.
void* FakeEngine::RoutineInstance(const char* /*unused*/) {
  FakeEngine& engine = shared();
  if (!engine.routine_) {
    engine.routine_ = std::make_unique<FakeRoutine>();
    ++engine.instancesMade;
    engine.note("RoutineInstance()");
  }
  // The pointer must be an IRoutine* before it becomes void*, because the receiver can only cast
  // back to the type it started from; a FakeRoutine address could differ from that of its base.
  return static_cast<IRoutine*>(engine.routine_.get());
}

// Without a routine this does nothing and adds no journal line. Otherwise both queues are dropped
// with the routine, so events meant for the old one cannot reach the next. Its sinks, answers and
// calls go with it, while the journal and the wake callback stay.
void FakeEngine::RoutineRelease() {
  FakeEngine& engine = shared();
  if (!engine.routine_) return;
  engine.note("RoutineRelease()");
  engine.routine_.reset();
  engine.pending_.clear();
  // Taken only now, since note() above locks the same mutex.
  std::lock_guard<std::mutex> hold(engine.lock_);
  engine.crossPending_.clear();
}

// Runs the events that were due when it began: those in pending_ first, then those from other
// threads. With no routine, the due events are discarded. An event may call this again; depth_
// then reaches 2, and deepestHeartBeat keeps the highest depth seen. The inner beat runs what has
// been posted since the outer one took its list, not the outer one's remaining events.
void FakeEngine::YwHeartBeat() {
  FakeEngine& engine = shared();
  ++engine.heartBeats;
  ++engine.depth_;
  if (engine.depth_ > engine.deepestHeartBeat) engine.deepestHeartBeat = engine.depth_;
  // Events posted while these run wait for the next beat, as the engine's messages do.
  {
    std::lock_guard<std::mutex> hold(engine.lock_);
    for (auto& event : engine.crossPending_) engine.pending_.push_back(std::move(event));
    engine.crossPending_.clear();
  }
  std::vector<std::function<void(FakeRoutine&)>> due;
  // The swap leaves pending_ empty for new posts, and the loop walks a local list that posting
  // cannot reallocate.
  due.swap(engine.pending_);
  // Lowers depth_ on the way out, also when an event throws; otherwise one throwing event would
  // make later beats look nested.
  struct Depth {
    int& depth;
    ~Depth() { --depth; }
  } leave{engine.depth_};
  for (size_t i = 0; i < due.size(); ++i) {
    // Checked before each event, because an earlier one may have released the routine; the rest of
    // this batch is then dropped.
    if (!engine.routine_) break;
    // With five events due and the second throwing (i = 1), the last three return to the front of
    // pending_, ahead of anything posted meanwhile. The one that threw is not run again.
    try {
      due[i](*engine.routine_);
    } catch (...) {
      // Whatever was not raised yet stays for the next beat.
      engine.pending_.insert(engine.pending_.begin(), due.begin() + static_cast<long>(i) + 1, due.end());
      throw;
    }
  }
}

// The pattern for the methods below: record first, then answer, so a call is in the journal even
// when it returns 0.
BOOL FakeRoutine::Init(const std::string& launchCode) {
  Record(0, "Init", Args()<< Arg(launchCode));
  return static_cast<BOOL>(Answer(0));
}

// Overloads share a name in the record but not a slot: 1 here and 2 for the four-argument form.
// callsTo(1) and answer(1, ...) therefore concern this form alone.
BOOL FakeRoutine::InitWithParam(const std::string& iniText) {
  Record(1, "InitWithParam", Args()<< Arg(iniText));
  return static_cast<BOOL>(Answer(1));
}

BOOL FakeRoutine::InitWithParam(const std::string& webApiUrl, LONGLONG siteId, const std::string& eventId, LONGLONG userId) {
  Record(2, "InitWithParam", Args()<< Arg(webApiUrl) << Arg(siteId) << Arg(eventId) << Arg(userId));
  return static_cast<BOOL>(Answer(2));
}

// Arg() writes the struct out at once and the pointer is not kept, so the caller may reuse or free
// it afterwards.
void FakeRoutine::SetExtraInitParam(ExtraInitParam* param) {
  Record(3, "SetExtraInitParam", Args()<< Arg(param));
}

// No join event follows by itself. A test that needs one queues it, with postRoom() for the room
// sink, and then runs a heartbeat.
BOOL FakeRoutine::Join() {
  Record(4, "Join", Args());
  return static_cast<BOOL>(Answer(4));
}

// Leaves the routine, its sinks and the queued events in place; RoutineRelease() is what removes
// them.
BOOL FakeRoutine::Leave(BOOL bClosed) {
  Record(5, "Leave", Args()<< Arg(bClosed));
  return static_cast<BOOL>(Answer(5));
}

// Stores the bare pointer without owning it, as do the setters that follow. The sink must outlive
// its use by events, or be replaced, by null if need be, before it is destroyed. A second call
// replaces the first sink; there is no list.
void FakeRoutine::SetChatEvent(IChatEvent* sink) {
  Record(6, "SetChatEvent", Args()<< Arg(sink));
  sinks.chat = sink;
}

// This is the pointer that postRoom() tests and calls at delivery.
void FakeRoutine::SetRoomEvent(IRoomEvent* sink) {
  Record(7, "SetRoomEvent", Args()<< Arg(sink));
  sinks.room = sink;
}

void FakeRoutine::SetDocEvent(IDocEvent* sink) {
  Record(8, "SetDocEvent", Args()<< Arg(sink));
  sinks.doc = sink;
}

// The spelling of the name is also the recorded text, so expected calls must use it as it stands.
void FakeRoutine::SetAuidoEvent(IAudioEvent* sink) {
  Record(9, "SetAuidoEvent", Args()<< Arg(sink));
  sinks.audio = sink;
}

void FakeRoutine::SetLodEvent(ILodEvent* sink) {
  Record(10, "SetLodEvent", Args()<< Arg(sink));
  sinks.lod = sink;
}

void FakeRoutine::SetVideoEvent(IVideoEvent* sink) {
  Record(11, "SetVideoEvent", Args()<< Arg(sink));
  sinks.video = sink;
}

void FakeRoutine::SetVoteEvent(IVoteEvent* sink) {
  Record(12, "SetVoteEvent", Args()<< Arg(sink));
  sinks.vote = sink;
}

void FakeRoutine::SetFtEvent(IFtEvent* sink) {
  Record(13, "SetFtEvent", Args()<< Arg(sink));
  sinks.ft = sink;
}

void FakeRoutine::SetAsEvent(IAsEvent* sink) {
  Record(14, "SetAsEvent", Args()<< Arg(sink));
  sinks.as = sink;
}

void FakeRoutine::SetQaEvent(IQaEvent* sink) {
  Record(15, "SetQaEvent", Args()<< Arg(sink));
  sinks.qa = sink;
}

void FakeRoutine::SetHongbaoEvent(IHongbaoEvent* sink) {
  Record(16, "SetHongbaoEvent", Args()<< Arg(sink));
  sinks.hongbao = sink;
}

void FakeRoutine::SetMedalPraiseEvent(IMedalPraiseEvent* sink) {
  Record(17, "SetMedalPraiseEvent", Args()<< Arg(sink));
  sinks.medalPraise = sink;
}

BOOL FakeRoutine::RoomToBackground(BOOL back) {
  Record(18, "RoomToBackground", Args()<< Arg(back));
  return static_cast<BOOL>(Answer(18));
}

BOOL FakeRoutine::RoomLock(BOOL lock) {
  Record(19, "RoomLock", Args()<< Arg(lock));
  return static_cast<BOOL>(Answer(19));
}

BOOL FakeRoutine::RoomPublish(STATE state) {
  Record(20, "RoomPublish", Args()<< Arg(state));
  return static_cast<BOOL>(Answer(20));
}

DWORD FakeRoutine::RoomPublishTime() {
  Record(21, "RoomPublishTime", Args());
  return static_cast<DWORD>(Answer(21));
}

BOOL FakeRoutine::RoomRecord(STATE state) {
  Record(22, "RoomRecord", Args()<< Arg(state));
  return static_cast<BOOL>(Answer(22));
}

BOOL FakeRoutine::RoomSetData(const std::string& key, LONGLONG value) {
  Record(23, "RoomSetData", Args()<< Arg(key) << Arg(value));
  return static_cast<BOOL>(Answer(23));
}

// Opening and closing have separate slots, 24 and 25, and neither changes the entry in users; a
// test that needs the new state edits that entry itself.
BOOL FakeRoutine::RoomOpenUserAudio(LONGLONG userId) {
  Record(24, "RoomOpenUserAudio", Args()<< Arg(userId));
  return static_cast<BOOL>(Answer(24));
}

BOOL FakeRoutine::RoomCloseUserAudio(LONGLONG userId) {
  Record(25, "RoomCloseUserAudio", Args()<< Arg(userId));
  return static_cast<BOOL>(Answer(25));
}

BOOL FakeRoutine::RoomOpenUserVideo(LONGLONG userId) {
  Record(26, "RoomOpenUserVideo", Args()<< Arg(userId));
  return static_cast<BOOL>(Answer(26));
}

BOOL FakeRoutine::RoomCloseUserVideo(LONGLONG userId) {
  Record(27, "RoomCloseUserVideo", Args()<< Arg(userId));
  return static_cast<BOOL>(Answer(27));
}

BOOL FakeRoutine::RoomSetUserTopmost(LONGLONG userId, BOOL top) {
  Record(28, "RoomSetUserTopmost", Args()<< Arg(userId) << Arg(top));
  return static_cast<BOOL>(Answer(28));
}

BOOL FakeRoutine::RoomEjectUser(LONGLONG userId, BOOL blockIp) {
  Record(29, "RoomEjectUser", Args()<< Arg(userId) << Arg(blockIp));
  return static_cast<BOOL>(Answer(29));
}

BOOL FakeRoutine::RoomUpgradeUserClient(LONGLONG userId) {
  Record(30, "RoomUpgradeUserClient", Args()<< Arg(userId));
  return static_cast<BOOL>(Answer(30));
}

// One slot serves both directions: bOn shows in the recorded text, but the answer is the same for
// on and off.
BOOL FakeRoutine::RoomInvateUserAudio(LONGLONG userId, BOOL bOn) {
  Record(31, "RoomInvateUserAudio", Args()<< Arg(userId) << Arg(bOn));
  return static_cast<BOOL>(Answer(31));
}

BOOL FakeRoutine::RoomInvateUserVideo(LONGLONG userId, BOOL bOn) {
  Record(32, "RoomInvateUserVideo", Args()<< Arg(userId) << Arg(bOn));
  return static_cast<BOOL>(Answer(32));
}

BOOL FakeRoutine::RoomInvateUserAudioVideo(LONGLONG userId, BOOL bOn) {
  Record(33, "RoomInvateUserAudioVideo", Args()<< Arg(userId) << Arg(bOn));
  return static_cast<BOOL>(Answer(33));
}

BOOL FakeRoutine::RoomHandup(const std::string& data) {
  Record(34, "RoomHandup", Args()<< Arg(data));
  return static_cast<BOOL>(Answer(34));
}

BOOL FakeRoutine::RoomHanddown(BOOL all) {
  Record(35, "RoomHanddown", Args()<< Arg(all));
  return static_cast<BOOL>(Answer(35));
}

BOOL FakeRoutine::RoomRollcall(int seconds) {
  Record(36, "RoomRollcall", Args()<< Arg(seconds));
  return static_cast<BOOL>(Answer(36));
}

BOOL FakeRoutine::RoomRollcallAck() {
  Record(37, "RoomRollcallAck", Args());
  return static_cast<BOOL>(Answer(37));
}

// Not tied to RollCallStart() or RollCallOver(): it reads slot 38, so a test sets answer(38, 1) to
// make a roll call appear to be running.
BOOL FakeRoutine::IsRollCalling() {
  Record(38, "IsRollCalling", Args());
  return static_cast<BOOL>(Answer(38));
}

BOOL FakeRoutine::RollCallStart(DWORD seconds) {
  Record(39, "RollCallStart", Args()<< Arg(seconds));
  return static_cast<BOOL>(Answer(39));
}

BOOL FakeRoutine::RollCallOver() {
  Record(40, "RollCallOver", Args());
  return static_cast<BOOL>(Answer(40));
}

BOOL FakeRoutine::RoomSaveRollcallResult() {
  Record(41, "RoomSaveRollcallResult", Args());
  return static_cast<BOOL>(Answer(41));
}

// A std::set is sorted and has no repeats, so ids inserted as 7, 3, 7 reach the record as 3 and 7.
BOOL FakeRoutine::PushNotSignRollcall(std::set<LONGLONG> userIds) {
  Record(42, "PushNotSignRollcall", Args()<< Arg(userIds));
  return static_cast<BOOL>(Answer(42));
}

// The new name goes into the record and not into users, so GetUserInfoByID() goes on giving the
// entry as the test left it.
BOOL FakeRoutine::RoomRename(LONGLONG userId, const std::string& name, const std::string& userData) {
  Record(43, "RoomRename", Args()<< Arg(userId) << Arg(name) << Arg(userData));
  return static_cast<BOOL>(Answer(43));
}

// Appends idcList to what the caller's list already holds: one entry there and two in idcList make
// three. This happens whatever the answer is, so with slot 44 unset the list is filled and the
// result is still 0.
BOOL FakeRoutine::RoomIDCGetList(std::vector<IDCInfo>& list) {
  Record(44, "RoomIDCGetList", Args()<< Arg(list));
  list.insert(list.end(), idcList.begin(), idcList.end());
  return static_cast<BOOL>(Answer(44));
}

// Overwrites the caller's text with currentIdc whatever slot 45 answers; the recorded argument is
// the text from before.
BOOL FakeRoutine::RoomIDCGetCurrent(std::string& idcId) {
  Record(45, "RoomIDCGetCurrent", Args()<< Arg(idcId));
  idcId = currentIdc;
  return static_cast<BOOL>(Answer(45));
}

// Does not write currentIdc, so RoomIDCGetCurrent() keeps giving what the test put there.
BOOL FakeRoutine::RoomIDCSetCurrent(const std::string& idcId) {
  Record(46, "RoomIDCSetCurrent", Args()<< Arg(idcId));
  return static_cast<BOOL>(Answer(46));
}

// LONGLONG keeps the whole stored answer, so a value beyond 32 bits, such as 5000000000, comes
// back unchanged.
LONGLONG FakeRoutine::RoomDetectToken() {
  Record(47, "RoomDetectToken", Args());
  return static_cast<LONGLONG>(Answer(47));
}

// The result comes from slot 48 alone, and RoomDetectToken() does not change with it; a test that
// plays a token change sets slot 47 too.
BOOL FakeRoutine::RoomGetToken(ROOM_TOKEN token) {
  Record(48, "RoomGetToken", Args()<< Arg(token));
  return static_cast<BOOL>(Answer(48));
}

BOOL FakeRoutine::RoomReleaseToken() {
  Record(49, "RoomReleaseToken", Args());
  return static_cast<BOOL>(Answer(49));
}

BOOL FakeRoutine::RoomGrantHost(LONGLONG userId) {
  Record(50, "RoomGrantHost", Args()<< Arg(userId));
  return static_cast<BOOL>(Answer(50));
}

BOOL FakeRoutine::RoomGrantPresentor(LONGLONG userId) {
  Record(51, "RoomGrantPresentor", Args()<< Arg(userId));
  return static_cast<BOOL>(Answer(51));
}

BOOL FakeRoutine::RoomSetWebLayout(RT_WEB_LAYOUT layout) {
  Record(52, "RoomSetWebLayout", Args()<< Arg(layout));
  return static_cast<BOOL>(Answer(52));
}

BOOL FakeRoutine::RoomSetFakeUserBaseQuantity(DWORD quantity) {
  Record(53, "RoomSetFakeUserBaseQuantity", Args()<< Arg(quantity));
  return static_cast<BOOL>(Answer(53));
}

// Reads slot 54, not the quantity last passed to RoomSetFakeUserBaseQuantity().
DWORD FakeRoutine::RoomGetFakeUserBaseQuantity() {
  Record(54, "RoomGetFakeUserBaseQuantity", Args());
  return static_cast<DWORD>(Answer(54));
}

BOOL FakeRoutine::RoomSetFakeUserBaseAlg(DWORD base, int algorithm) {
  Record(55, "RoomSetFakeUserBaseAlg", Args()<< Arg(base) << Arg(algorithm));
  return static_cast<BOOL>(Answer(55));
}

BOOL FakeRoutine::RoomGetFakeUserBaseAlg(DWORD& base, int& algorithm) {
  Record(56, "RoomGetFakeUserBaseAlg", Args()<< Arg(base) << Arg(algorithm));
  return static_cast<BOOL>(Answer(56));
}

BOOL FakeRoutine::RoomPushUserQuantity2Web(BOOL push) {
  Record(57, "RoomPushUserQuantity2Web", Args()<< Arg(push));
  return static_cast<BOOL>(Answer(57));
}

BOOL FakeRoutine::RoomPushUserList2Web(BOOL push) {
  Record(58, "RoomPushUserList2Web", Args()<< Arg(push));
  return static_cast<BOOL>(Answer(58));
}

BOOL FakeRoutine::RoomNotifyBroadcastMsg(const std::string& msg, BOOL flag) {
  Record(59, "RoomNotifyBroadcastMsg", Args()<< Arg(msg) << Arg(flag));
  return static_cast<BOOL>(Answer(59));
}

BOOL FakeRoutine::RoomCallPhone(const std::string& number) {
  Record(60, "RoomCallPhone", Args()<< Arg(number));
  return static_cast<BOOL>(Answer(60));
}

BOOL FakeRoutine::RoomCancelCalling(const std::string& number) {
  Record(61, "RoomCancelCalling", Args()<< Arg(number));
  return static_cast<BOOL>(Answer(61));
}

BOOL FakeRoutine::RoomStartLessonTimer() {
  Record(62, "RoomStartLessonTimer", Args());
  return static_cast<BOOL>(Answer(62));
}

// Nothing counts here: the lesson time stands at the answer for slot 63 until the test changes it,
// whether the timer was started, paused or resumed.
DWORD FakeRoutine::RoomGetLessonTime() {
  Record(63, "RoomGetLessonTime", Args());
  return static_cast<DWORD>(Answer(63));
}

BOOL FakeRoutine::PauseLessonTimer() {
  Record(64, "PauseLessonTimer", Args());
  return static_cast<BOOL>(Answer(64));
}

BOOL FakeRoutine::ResumeLessonTimer() {
  Record(65, "ResumeLessonTimer", Args());
  return static_cast<BOOL>(Answer(65));
}

// Pausing does not set this; a test that plays a paused timer sets answer(66, 1).
BOOL FakeRoutine::IsLessonTimerPaused() {
  Record(66, "IsLessonTimerPaused", Args());
  return static_cast<BOOL>(Answer(66));
}

// Comes from slot 67 and not from a clock, so a test decides the time and gets the same one on
// each run.
DWORD FakeRoutine::RoomGetSvrTime() {
  Record(67, "RoomGetSvrTime", Args());
  return static_cast<DWORD>(Answer(67));
}

BOOL FakeRoutine::RoomClassAlarm() {
  Record(68, "RoomClassAlarm", Args());
  return static_cast<BOOL>(Answer(68));
}

// Returns openedDocument, so an answer set for slot 69 is not read. The test provides the document
// and must keep it alive while the caller uses it.
RtDocument* FakeRoutine::DocOpen(const std::string& path) {
  Record(69, "DocOpen", Args()<< Arg(path));
  return openedDocument;
}

// Gives null whatever the test sets, so a caller must cope with having no document.
RtDocument* FakeRoutine::DocOpen_server(const std::string& path) {
  Record(70, "DocOpen_server", Args()<< Arg(path));
  return static_cast<RtDocument*>(nullptr);
}

BOOL FakeRoutine::DocRemoteOpen(const std::string& path, const std::string& description) {
  Record(71, "DocRemoteOpen", Args()<< Arg(path) << Arg(description));
  return static_cast<BOOL>(Answer(71));
}

// The form with kind has its own slot, 72, though its recorded name is the same as that of slot
// 71.
BOOL FakeRoutine::DocRemoteOpen(const std::string& path, const std::string& description, int kind) {
  Record(72, "DocRemoteOpen", Args()<< Arg(path) << Arg(description) << Arg(kind));
  return static_cast<BOOL>(Answer(72));
}

BOOL FakeRoutine::DocNewWhiteboard(const std::string& name, BOOL once) {
  Record(73, "DocNewWhiteboard", Args()<< Arg(name) << Arg(once));
  return static_cast<BOOL>(Answer(73));
}

BOOL FakeRoutine::DocGotoPage(DWORD docId, DWORD pageId, BOOL sync) {
  Record(74, "DocGotoPage", Args()<< Arg(docId) << Arg(pageId) << Arg(sync));
  return static_cast<BOOL>(Answer(74));
}

BOOL FakeRoutine::DocGotoAnimation(DWORD docId, DWORD pageId, int step, BOOL sync) {
  Record(75, "DocGotoAnimation", Args()<< Arg(docId) << Arg(pageId) << Arg(step) << Arg(sync));
  return static_cast<BOOL>(Answer(75));
}

BOOL FakeRoutine::DocSaveToServer(DWORD docId) {
  Record(76, "DocSaveToServer", Args()<< Arg(docId));
  return static_cast<BOOL>(Answer(76));
}

BOOL FakeRoutine::DocClose(DWORD docId, BOOL deleteOnServer) {
  Record(77, "DocClose", Args()<< Arg(docId) << Arg(deleteOnServer));
  return static_cast<BOOL>(Answer(77));
}

// anno is used for the record and is neither stored nor deleted here; the same holds for the next
// two methods.
BOOL FakeRoutine::DocAddAnnotation(DWORD docId, DWORD pageId, RtAnnoBase* anno) {
  Record(78, "DocAddAnnotation", Args()<< Arg(docId) << Arg(pageId) << Arg(anno));
  return static_cast<BOOL>(Answer(78));
}

BOOL FakeRoutine::DocAddAnnotationEx(DWORD docId, DWORD pageId, RtAnnoBase* anno) {
  Record(79, "DocAddAnnotationEx", Args()<< Arg(docId) << Arg(pageId) << Arg(anno));
  return static_cast<BOOL>(Answer(79));
}

BOOL FakeRoutine::DocRemoveAnnotation(DWORD docId, DWORD pageId, RtAnnoBase* anno) {
  Record(80, "DocRemoveAnnotation", Args()<< Arg(docId) << Arg(pageId) << Arg(anno));
  return static_cast<BOOL>(Answer(80));
}

BOOL FakeRoutine::DocRemoveAllAnnotation(DWORD docId, DWORD pageId) {
  Record(81, "DocRemoveAllAnnotation", Args()<< Arg(docId) << Arg(pageId));
  return static_cast<BOOL>(Answer(81));
}

BOOL FakeRoutine::DocTranslateBegin(DWORD docId) {
  Record(82, "DocTranslateBegin", Args()<< Arg(docId));
  return static_cast<BOOL>(Answer(82));
}

BOOL FakeRoutine::DocTranslataData(DWORD docId, DWORD pageHandle, DWORD width, DWORD height, int bitCount, std::string& title, std::string& fullText, std::string& aniConfig, std::string& comment, std::string& pageData) {
  Record(83, "DocTranslataData", Args()<< Arg(docId) << Arg(pageHandle) << Arg(width) << Arg(height) << Arg(bitCount) << Arg(title) << Arg(fullText) << Arg(aniConfig) << Arg(comment) << Arg(pageData));
  return static_cast<BOOL>(Answer(83));
}

BOOL FakeRoutine::DocTranslateEnd(DWORD docId, BOOL success) {
  Record(84, "DocTranslateEnd", Args()<< Arg(docId) << Arg(success));
  return static_cast<BOOL>(Answer(84));
}

// currentDocument is separate from openedDocument: DocOpen() does not make a document current, so
// a test that needs both sets both.
RtDocument* FakeRoutine::DocGetCurrentDoc() {
  Record(85, "DocGetCurrentDoc", Args());
  return currentDocument;
}

BOOL FakeRoutine::DocRename(DWORD docId, const std::string& name) {
  Record(86, "DocRename", Args()<< Arg(docId) << Arg(name));
  return static_cast<BOOL>(Answer(86));
}

BOOL FakeRoutine::ChatWithPersion(const std::string& text, const std::string& richText, LONGLONG receiverId, const std::string& msgId) {
  Record(87, "ChatWithPersion", Args()<< Arg(text) << Arg(richText) << Arg(receiverId) << Arg(msgId));
  return static_cast<BOOL>(Answer(87));
}

BOOL FakeRoutine::ChatWithPanelist(const std::string& text, const std::string& richText, const std::string& msgId) {
  Record(88, "ChatWithPanelist", Args()<< Arg(text) << Arg(richText) << Arg(msgId));
  return static_cast<BOOL>(Answer(88));
}

// The message is not sent back to the chat sink. A test that expects an echo posts an event that
// calls routine.sinks.chat.
BOOL FakeRoutine::ChatWithPublic(const std::string& text, const std::string& richText, const std::string& msgId) {
  Record(89, "ChatWithPublic", Args()<< Arg(text) << Arg(richText) << Arg(msgId));
  return static_cast<BOOL>(Answer(89));
}

BOOL FakeRoutine::ChatEnable(LONGLONG userId, BOOL enable) {
  Record(90, "ChatEnable", Args()<< Arg(userId) << Arg(enable));
  return static_cast<BOOL>(Answer(90));
}

// Two forms under one name: slot 91 takes a user id and slot 92 a message id, so each is answered
// and searched for on its own.
BOOL FakeRoutine::ChatSendCensorMsg(LONGLONG userId) {
  Record(91, "ChatSendCensorMsg", Args()<< Arg(userId));
  return static_cast<BOOL>(Answer(91));
}

BOOL FakeRoutine::ChatSendCensorMsg(const std::string& msgId) {
  Record(92, "ChatSendCensorMsg", Args()<< Arg(msgId));
  return static_cast<BOOL>(Answer(92));
}

BOOL FakeRoutine::AudioOpenMic() {
  Record(93, "AudioOpenMic", Args());
  return static_cast<BOOL>(Answer(93));
}

BOOL FakeRoutine::AudioCloseMic() {
  Record(94, "AudioCloseMic", Args());
  return static_cast<BOOL>(Answer(94));
}

BOOL FakeRoutine::AudioOpenSpeaker() {
  Record(95, "AudioOpenSpeaker", Args());
  return static_cast<BOOL>(Answer(95));
}

BOOL FakeRoutine::AudioCloseSpeaker() {
  Record(96, "AudioCloseSpeaker", Args());
  return static_cast<BOOL>(Answer(96));
}

BOOL FakeRoutine::AudioMuteMic(BOOL mute) {
  Record(97, "AudioMuteMic", Args()<< Arg(mute));
  return static_cast<BOOL>(Answer(97));
}

// AudioMuteMic() does not change this. After a mute the result is still slot 98's answer, so a
// test sets answer(98, 1) to play a muted microphone.
BOOL FakeRoutine::AudioIsMicMute() {
  Record(98, "AudioIsMicMute", Args());
  return static_cast<BOOL>(Answer(98));
}

BOOL FakeRoutine::AudioMuteSpeaker(BOOL mute) {
  Record(99, "AudioMuteSpeaker", Args()<< Arg(mute));
  return static_cast<BOOL>(Answer(99));
}

BOOL FakeRoutine::AudioIsSpeakerMute() {
  Record(100, "AudioIsSpeakerMute", Args());
  return static_cast<BOOL>(Answer(100));
}

// The long long answer is narrowed to WORD, so a test should stay within that type's range. A
// volume set through slot 102 does not show up here.
WORD FakeRoutine::AudioGetMicVolume() {
  Record(101, "AudioGetMicVolume", Args());
  return static_cast<WORD>(Answer(101));
}

BOOL FakeRoutine::AudioSetMicVolume(WORD volume) {
  Record(102, "AudioSetMicVolume", Args()<< Arg(volume));
  return static_cast<BOOL>(Answer(102));
}

WORD FakeRoutine::AudioGetSpeakerVolume() {
  Record(103, "AudioGetSpeakerVolume", Args());
  return static_cast<WORD>(Answer(103));
}

BOOL FakeRoutine::AudioSetSpeakerVolume(WORD volume) {
  Record(104, "AudioSetSpeakerVolume", Args()<< Arg(volume));
  return static_cast<BOOL>(Answer(104));
}

BOOL FakeRoutine::AudioStreamPlay(const std::string& file, const std::string& title, BOOL notify, const std::string& cachePath) {
  Record(105, "AudioStreamPlay", Args()<< Arg(file) << Arg(title) << Arg(notify) << Arg(cachePath));
  return static_cast<BOOL>(Answer(105));
}

BOOL FakeRoutine::AudioStreamStop() {
  Record(106, "AudioStreamStop", Args());
  return static_cast<BOOL>(Answer(106));
}

BOOL FakeRoutine::SetVadFlag(BOOL on) {
  Record(107, "SetVadFlag", Args()<< Arg(on));
  return static_cast<BOOL>(Answer(107));
}

// Reads slot 108; the flag given to SetVadFlag() is only recorded, under slot 107.
BOOL FakeRoutine::GetVadFlag() {
  Record(108, "GetVadFlag", Args());
  return static_cast<BOOL>(Answer(108));
}

// No playback starts and no event is raised; progress or an end of play has to be posted by the
// test for sinks.lod.
BOOL FakeRoutine::LodStart(const std::string& id, DWORD startPos, int playTimes) {
  Record(109, "LodStart", Args()<< Arg(id) << Arg(startPos) << Arg(playTimes));
  return static_cast<BOOL>(Answer(109));
}

BOOL FakeRoutine::LodSkip(const std::string& id, DWORD pos) {
  Record(110, "LodSkip", Args()<< Arg(id) << Arg(pos));
  return static_cast<BOOL>(Answer(110));
}

BOOL FakeRoutine::LodStop(const std::string& id) {
  Record(111, "LodStop", Args()<< Arg(id));
  return static_cast<BOOL>(Answer(111));
}

BOOL FakeRoutine::LodPause(const std::string& id) {
  Record(112, "LodPause", Args()<< Arg(id));
  return static_cast<BOOL>(Answer(112));
}

BOOL FakeRoutine::LodAdd(const std::string& name, const std::string& path) {
  Record(113, "LodAdd", Args()<< Arg(name) << Arg(path));
  return static_cast<BOOL>(Answer(113));
}

BOOL FakeRoutine::LodRemove(const std::string& id) {
  Record(114, "LodRemove", Args()<< Arg(id));
  return static_cast<BOOL>(Answer(114));
}

// Fills the outputs from lodPlayParam in the order width, height, fps, wideRate, even when slot
// 115 answers 0. VideoGetParam() differs: it leaves its outputs alone in that case.
BOOL FakeRoutine::LodGetPlayParam(int& width, int& height, int& fps, BOOL& wideRate) {
  Record(115, "LodGetPlayParam", Args()<< Arg(width) << Arg(height) << Arg(fps) << Arg(wideRate));
  width = lodPlayParam[0];
  height = lodPlayParam[1];
  fps = lodPlayParam[2];
  wideRate = static_cast<BOOL>(lodPlayParam[3]);
  return static_cast<BOOL>(Answer(115));
}

// Does not write lodPlayParam, so a later LodGetPlayParam() gives the test's values and not these.
BOOL FakeRoutine::LodSetPlayParam(int width, int height, int fps, BOOL wideRate) {
  Record(116, "LodSetPlayParam", Args()<< Arg(width) << Arg(height) << Arg(fps) << Arg(wideRate));
  return static_cast<BOOL>(Answer(116));
}

// The group is recorded and not kept, so the call adds nothing that a later VoteExport() would
// show.
BOOL FakeRoutine::VoteAdd(CVoteGroup* group) {
  Record(117, "VoteAdd", Args()<< Arg(group));
  return static_cast<BOOL>(Answer(117));
}

BOOL FakeRoutine::VoteDel(const std::string& groupId) {
  Record(118, "VoteDel", Args()<< Arg(groupId));
  return static_cast<BOOL>(Answer(118));
}

BOOL FakeRoutine::VotePublish(const std::string& groupId, BOOL force) {
  Record(119, "VotePublish", Args()<< Arg(groupId) << Arg(force));
  return static_cast<BOOL>(Answer(119));
}

BOOL FakeRoutine::VotePublishResult(const std::string& groupId) {
  Record(120, "VotePublishResult", Args()<< Arg(groupId));
  return static_cast<BOOL>(Answer(120));
}

BOOL FakeRoutine::VoteSubmit(const std::string& groupId, const std::list<CVoteResultItem>& results) {
  Record(121, "VoteSubmit", Args()<< Arg(groupId) << Arg(results));
  return static_cast<BOOL>(Answer(121));
}

BOOL FakeRoutine::VoteDeadline(const std::string& groupId) {
  Record(122, "VoteDeadline", Args()<< Arg(groupId));
  return static_cast<BOOL>(Answer(122));
}

BOOL FakeRoutine::VoteAddThirdUrl(const std::string& url) {
  Record(123, "VoteAddThirdUrl", Args()<< Arg(url));
  return static_cast<BOOL>(Answer(123));
}

BOOL FakeRoutine::VoteImport(const std::string& text) {
  Record(124, "VoteImport", Args()<< Arg(text));
  return static_cast<BOOL>(Answer(124));
}

BOOL FakeRoutine::VoteImportData(std::list<CVoteGroup>& groups) {
  Record(125, "VoteImportData", Args()<< Arg(groups));
  return static_cast<BOOL>(Answer(125));
}

// The text handed back is exportedVotes, set by the test, and it replaces the caller's whatever
// slot 126 answers. The record, made first, holds the caller's old text.
BOOL FakeRoutine::VoteExport(std::string& text) {
  Record(126, "VoteExport", Args()<< Arg(text));
  text = exportedVotes;
  return static_cast<BOOL>(Answer(126));
}

BOOL FakeRoutine::CardPublish(int type, const std::list<std::pair<int, std::string>>& items, int timeout) {
  Record(127, "CardPublish", Args()<< Arg(type) << Arg(items) << Arg(timeout));
  return static_cast<BOOL>(Answer(127));
}

BOOL FakeRoutine::CardPublishResult(const std::list<int>& correctIds) {
  Record(128, "CardPublishResult", Args()<< Arg(correctIds));
  return static_cast<BOOL>(Answer(128));
}

// A list, unlike the set in slot 42, keeps the caller's order and repeats: 2, 1, 2 stays 2, 1, 2.
BOOL FakeRoutine::CardSubmit(const std::list<int>& itemIds) {
  Record(129, "CardSubmit", Args()<< Arg(itemIds));
  return static_cast<BOOL>(Answer(129));
}

BOOL FakeRoutine::CardEnd() {
  Record(130, "CardEnd", Args());
  return static_cast<BOOL>(Answer(130));
}

BOOL FakeRoutine::VieToAnswerFirstStart(int a, int b) {
  Record(131, "VieToAnswerFirstStart", Args()<< Arg(a) << Arg(b));
  return static_cast<BOOL>(Answer(131));
}

BOOL FakeRoutine::VieToAnswerFirstEnd() {
  Record(132, "VieToAnswerFirstEnd", Args());
  return static_cast<BOOL>(Answer(132));
}

BOOL FakeRoutine::VieToAnswerFirstSubmit() {
  Record(133, "VieToAnswerFirstSubmit", Args());
  return static_cast<BOOL>(Answer(133));
}

// Touches no camera, so it works on a machine without one; the answer for slot 134 decides whether
// opening succeeds.
BOOL FakeRoutine::VideoOpenCamera() {
  Record(134, "VideoOpenCamera", Args());
  return static_cast<BOOL>(Answer(134));
}

BOOL FakeRoutine::VideoCloseCamera() {
  Record(135, "VideoCloseCamera", Args());
  return static_cast<BOOL>(Answer(135));
}

BOOL FakeRoutine::VideoDisplayVideo(LONGLONG userId) {
  Record(136, "VideoDisplayVideo", Args()<< Arg(userId));
  return static_cast<BOOL>(Answer(136));
}

BOOL FakeRoutine::VideoUndisplayVideo(LONGLONG userId) {
  Record(137, "VideoUndisplayVideo", Args()<< Arg(userId));
  return static_cast<BOOL>(Answer(137));
}

BOOL FakeRoutine::VideoActive(LONGLONG userId, BOOL active) {
  Record(138, "VideoActive", Args()<< Arg(userId) << Arg(active));
  return static_cast<BOOL>(Answer(138));
}

BOOL FakeRoutine::VideoSetSyncDisplay(BOOL on) {
  Record(139, "VideoSetSyncDisplay", Args()<< Arg(on));
  return static_cast<BOOL>(Answer(139));
}

// The view is neither stored nor drawn to, so its lifetime does not matter once the call returns.
BOOL FakeRoutine::VideoSetRenderHWND(int index, void* view) {
  Record(140, "VideoSetRenderHWND", Args()<< Arg(index) << Arg(view));
  return static_cast<BOOL>(Answer(140));
}

BOOL FakeRoutine::VideoSetParam(LONGLONG userId, int width, int height, int fps, int quality) {
  Record(141, "VideoSetParam", Args()<< Arg(userId) << Arg(width) << Arg(height) << Arg(fps) << Arg(quality));
  return static_cast<BOOL>(Answer(141));
}

BOOL FakeRoutine::VideoGetParam(LONGLONG userId, int& width, int& height, int& fps, int& quality) {
  Record(142, "VideoGetParam", Args()<< Arg(userId) << Arg(width) << Arg(height) << Arg(fps) << Arg(quality));
  // An answer of 0 plays a failed query: the caller's four values stay as they were. With
  // answer(142, 1) they are taken from videoParam.
  if (Answer(142) == 0) return 0;
  width = videoParam[0];
  height = videoParam[1];
  fps = videoParam[2];
  quality = videoParam[3];
  return static_cast<BOOL>(Answer(142));
}

BOOL FakeRoutine::VideoControlDevice(BOOL on) {
  Record(143, "VideoControlDevice", Args()<< Arg(on));
  return static_cast<BOOL>(Answer(143));
}

BOOL FakeRoutine::VideoPush2Pexip(LONGLONG userId, BOOL on) {
  Record(144, "VideoPush2Pexip", Args()<< Arg(userId) << Arg(on));
  return static_cast<BOOL>(Answer(144));
}

// No file is written. A test that needs one at path creates it itself, and posts for sinks.ft the
// events that a transfer would bring.
BOOL FakeRoutine::FtDownloadFile(DWORD fileId, const std::string& path) {
  Record(145, "FtDownloadFile", Args()<< Arg(fileId) << Arg(path));
  return static_cast<BOOL>(Answer(145));
}

BOOL FakeRoutine::FtUploadFile(const std::string& path) {
  Record(146, "FtUploadFile", Args()<< Arg(path));
  return static_cast<BOOL>(Answer(146));
}

BOOL FakeRoutine::FtCancelDownload(DWORD fileId) {
  Record(147, "FtCancelDownload", Args()<< Arg(fileId));
  return static_cast<BOOL>(Answer(147));
}

BOOL FakeRoutine::FtCancelUpload(DWORD fileId) {
  Record(148, "FtCancelUpload", Args()<< Arg(fileId));
  return static_cast<BOOL>(Answer(148));
}

BOOL FakeRoutine::FtRemoveFile(DWORD fileId) {
  Record(149, "FtRemoveFile", Args()<< Arg(fileId));
  return static_cast<BOOL>(Answer(149));
}

BOOL FakeRoutine::AsBegin(BOOL flag) {
  Record(150, "AsBegin", Args()<< Arg(flag));
  return static_cast<BOOL>(Answer(150));
}

BOOL FakeRoutine::AsEnd() {
  Record(151, "AsEnd", Args());
  return static_cast<BOOL>(Answer(151));
}

// Returns nothing, so the record is its only effect; the same goes for AsVideoOverlayEnable() and
// AsPushModeEnable().
void FakeRoutine::AsForceKey() {
  Record(152, "AsForceKey", Args());
}

void FakeRoutine::AsVideoOverlayEnable(BOOL enable) {
  Record(153, "AsVideoOverlayEnable", Args()<< Arg(enable));
}

DWORD FakeRoutine::AsGetTimeStamp() {
  Record(154, "AsGetTimeStamp", Args());
  return static_cast<DWORD>(Answer(154));
}

void FakeRoutine::AsPushModeEnable(bool enable) {
  Record(155, "AsPushModeEnable", Args()<< Arg(enable));
}

// The cast to bool makes each nonzero answer true, so 2 counts the same as 1; unset, the result is
// false. The buffer behind data is not kept after the call.
bool FakeRoutine::AsPushModeData(void* data, int a, int b, int c, int d, int e, void* context) {
  Record(156, "AsPushModeData", Args()<< Arg(data) << Arg(a) << Arg(b) << Arg(c) << Arg(d) << Arg(e) << Arg(context));
  return static_cast<bool>(Answer(156));
}

BOOL FakeRoutine::QaAddQuestion(const std::string& text) {
  Record(157, "QaAddQuestion", Args()<< Arg(text));
  return static_cast<BOOL>(Answer(157));
}

BOOL FakeRoutine::QaDeleteQuestion(const std::string& id) {
  Record(158, "QaDeleteQuestion", Args()<< Arg(id));
  return static_cast<BOOL>(Answer(158));
}

BOOL FakeRoutine::QaAddSameQuestion(const std::string& id) {
  Record(159, "QaAddSameQuestion", Args()<< Arg(id));
  return static_cast<BOOL>(Answer(159));
}

BOOL FakeRoutine::QaVoiceReplyBegin(const std::string& id) {
  Record(160, "QaVoiceReplyBegin", Args()<< Arg(id));
  return static_cast<BOOL>(Answer(160));
}

BOOL FakeRoutine::QaVoiceReplyEnd(const std::string& id) {
  Record(161, "QaVoiceReplyEnd", Args()<< Arg(id));
  return static_cast<BOOL>(Answer(161));
}

BOOL FakeRoutine::QaAddAnswer(const std::string& id, const std::string& answer) {
  Record(162, "QaAddAnswer", Args()<< Arg(id) << Arg(answer));
  return static_cast<BOOL>(Answer(162));
}

BOOL FakeRoutine::QaPublish(std::string id, BOOL publish) {
  Record(163, "QaPublish", Args()<< Arg(id) << Arg(publish));
  return static_cast<BOOL>(Answer(163));
}

BOOL FakeRoutine::QaPush2Panelist(const std::string& id) {
  Record(164, "QaPush2Panelist", Args()<< Arg(id));
  return static_cast<BOOL>(Answer(164));
}

BOOL FakeRoutine::QaAssign2Panelist(const std::string& id, LONGLONG userId) {
  Record(165, "QaAssign2Panelist", Args()<< Arg(id) << Arg(userId));
  return static_cast<BOOL>(Answer(165));
}

BOOL FakeRoutine::QaSetReplyByVoice(const std::string& id, BOOL on) {
  Record(166, "QaSetReplyByVoice", Args()<< Arg(id) << Arg(on));
  return static_cast<BOOL>(Answer(166));
}

BOOL FakeRoutine::QaNowReplyingByVoice(const std::string& id, BOOL on) {
  Record(167, "QaNowReplyingByVoice", Args()<< Arg(id) << Arg(on));
  return static_cast<BOOL>(Answer(167));
}

BOOL FakeRoutine::QaNowReplyingByText(const std::string& id, DWORD duration) {
  Record(168, "QaNowReplyingByText", Args()<< Arg(id) << Arg(duration));
  return static_cast<BOOL>(Answer(168));
}

// Three flags of the same type stand side by side; the record keeps them in the order autoPush,
// autoPublish, qaEnable, so a caller that swaps two unequal ones is noticed.
BOOL FakeRoutine::QaSetState(BOOL autoPush, BOOL autoPublish, BOOL qaEnable) {
  Record(169, "QaSetState", Args()<< Arg(autoPush) << Arg(autoPublish) << Arg(qaEnable));
  return static_cast<BOOL>(Answer(169));
}

BOOL FakeRoutine::QaAskExistQuestion(const std::string& id) {
  Record(170, "QaAskExistQuestion", Args()<< Arg(id));
  return static_cast<BOOL>(Answer(170));
}

// The result comes from users and not from slot 171. The caller gets a pointer to the stored
// entry, or null for an id the test has not added.
UserInfo* FakeRoutine::GetUserInfoByID(LONGLONG userId) {
  Record(171, "GetUserInfoByID", Args()<< Arg(userId));
  return FindUser(userId);
}

// myUser is held apart from users, so setting it does not make GetUserInfoByID() find the same id;
// a test that needs both adds both. The caller gets a plain pointer and must not delete it.
UserInfo* FakeRoutine::GetMyUserInfo() {
  Record(172, "GetMyUserInfo", Args());
  return myUser.get();
}

BOOL FakeRoutine::LotteryBegin() {
  Record(173, "LotteryBegin", Args());
  return static_cast<BOOL>(Answer(173));
}

BOOL FakeRoutine::LotteryEnd(const std::string& userList) {
  Record(174, "LotteryEnd", Args()<< Arg(userList));
  return static_cast<BOOL>(Answer(174));
}

BOOL FakeRoutine::LotteryCancel() {
  Record(175, "LotteryCancel", Args());
  return static_cast<BOOL>(Answer(175));
}

BOOL FakeRoutine::InitPrvgFromXml(const std::string& xml) {
  Record(176, "InitPrvgFromXml", Args()<< Arg(xml));
  return static_cast<BOOL>(Answer(176));
}

// The id is the answer written in decimal: answer(177, 42) gives "42". Unset, it is "0" and not an
// empty string, so a caller that tests for empty sees an id.
std::string FakeRoutine::HongbaoCreateRandom(DWORD sum, DWORD count, DWORD timeLimit, BOOL type, const std::string& comment) {
  Record(177, "HongbaoCreateRandom", Args()<< Arg(sum) << Arg(count) << Arg(timeLimit) << Arg(type) << Arg(comment));
  return std::to_string(Answer(177));
}

// Makes its id in the same way from slot 178, so a test can give the two kinds different ids.
std::string FakeRoutine::HongbaoCreateForSomeBody(DWORD sum, DWORD timeLimit, LONGLONG userId, const std::string& userName, const std::string& comment) {
  Record(178, "HongbaoCreateForSomeBody", Args()<< Arg(sum) << Arg(timeLimit) << Arg(userId) << Arg(userName) << Arg(comment));
  return std::to_string(Answer(178));
}

BOOL FakeRoutine::HongbaoGrab(const std::string& id) {
  Record(179, "HongbaoGrab", Args()<< Arg(id));
  return static_cast<BOOL>(Answer(179));
}

BOOL FakeRoutine::HongbaoQueryGrabList(const std::string& id) {
  Record(180, "HongbaoQueryGrabList", Args()<< Arg(id));
  return static_cast<BOOL>(Answer(180));
}

BOOL FakeRoutine::HongbaoQueryList() {
  Record(181, "HongbaoQueryList", Args());
  return static_cast<BOOL>(Answer(181));
}

BOOL FakeRoutine::HongbaoQuerySelfGrabList() {
  Record(182, "HongbaoQuerySelfGrabList", Args());
  return static_cast<BOOL>(Answer(182));
}

// The result is slot 183's answer and carries no balance; a test that needs one posts an event for
// sinks.hongbao.
BOOL FakeRoutine::HongbaoQueryBalance() {
  Record(183, "HongbaoQueryBalance", Args());
  return static_cast<BOOL>(Answer(183));
}

BOOL FakeRoutine::SetPraiseInfo(const std::string& praiseType, DWORD total) {
  Record(184, "SetPraiseInfo", Args()<< Arg(praiseType) << Arg(total));
  return static_cast<BOOL>(Answer(184));
}

BOOL FakeRoutine::GetPraiseInfo(const std::string& praiseType, LONGLONG userId) {
  Record(185, "GetPraiseInfo", Args()<< Arg(praiseType) << Arg(userId));
  return static_cast<BOOL>(Answer(185));
}

BOOL FakeRoutine::SendPraise(const std::string& praiseType, LONGLONG userId, const std::string& userName, const std::string& comment) {
  Record(186, "SendPraise", Args()<< Arg(praiseType) << Arg(userId) << Arg(userName) << Arg(comment));
  return static_cast<BOOL>(Answer(186));
}

// The BOOL is not the total. As with the other praise queries, data has to reach the caller
// through an event for sinks.medalPraise.
BOOL FakeRoutine::GetPraiseTotal(const std::string& praiseType) {
  Record(187, "GetPraiseTotal", Args()<< Arg(praiseType));
  return static_cast<BOOL>(Answer(187));
}

BOOL FakeRoutine::GetPraiseRecvList(const std::string& praiseType, DWORD max) {
  Record(188, "GetPraiseRecvList", Args()<< Arg(praiseType) << Arg(max));
  return static_cast<BOOL>(Answer(188));
}

BOOL FakeRoutine::TipQueryTotalAmount() {
  Record(189, "TipQueryTotalAmount", Args());
  return static_cast<BOOL>(Answer(189));
}

BOOL FakeRoutine::TipQueryTopList(int count) {
  Record(190, "TipQueryTopList", Args()<< Arg(count));
  return static_cast<BOOL>(Answer(190));
}

BOOL FakeRoutine::SetRecordRemindInfo(BOOL enable, DWORD interval) {
  Record(191, "SetRecordRemindInfo", Args()<< Arg(enable) << Arg(interval));
  return static_cast<BOOL>(Answer(191));
}

// This is the highest slot. A method added later takes 193, so that the numbers tests already use
// keep their meaning.
BOOL FakeRoutine::RoomRefuseUserMedia(LONGLONG requester, int kind) {
  Record(192, "RoomRefuseUserMedia", Args()<< Arg(requester) << Arg(kind));
  return static_cast<BOOL>(Answer(192));
}
}  // namespace fake_engine
