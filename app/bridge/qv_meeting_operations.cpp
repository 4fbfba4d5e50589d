// The high-level meeting operations of QVMeetingManager: application values in, one log line,
// the engine check, the conversions, then the module's wrapper (or the engine itself).
#include "app/bridge/bridge_log.h"
#include "app/bridge/engine_entry.h"
#include "app/bridge/engine_handle_casts.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/bridge/yw_converter.h"
#include "app/util/value_conversions.h"
#include "engine/include/routine.h"

namespace {

// A text's UTF-8 bytes; the empty string for a null text or one with no UTF-8 form.
std::string engineText(const QString& text) { return QVStdStringFromNSString(text); }

// Used for log text in this file, never for what goes to the engine. It keeps a null text apart
// from an empty one: null logs as "(null)", while "" logs as nothing at all.
QString shown(const QString& text) { return text.isNull() ? QStringLiteral("(null)") : text; }

// Turns engine bytes into text only if the whole string is valid UTF-8. QString::fromUtf8 alone
// would put replacement characters in place of bad bytes; the check in front of it makes such
// input a null QString instead. The length comes from size(), so a zero byte inside the string
// does not cut it short.
QString strictUtf8(const std::string& bytes) {
  if (!peltrix_util::IsValidUtf8(bytes.data(), bytes.size())) return QString();
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

// Returns from the method that uses it, with the given fallback, when there is no engine object.
// Code after it can therefore use routine() without another check. The methods place it after
// their own log line, so a call made without an engine still leaves a trace, followed by "mRoutine
// is nil". It expands to a bare if block and reads routine(), so it belongs at statement level
// inside a member function.
#define QV_NEED_ROUTINE(fallback)       \
  if (routine() == nullptr) {           \
    QV_BRIDGE_LOG("mRoutine is nil");   \
    return fallback;                    \
  }

// The cast to long serves the log format only; the converter receives the full 64-bit status. A
// false result means either that there is no engine or that RoomPublish returned false, and only
// the log tells the two apart.
bool QVMeetingManager::setStatus(int64_t status) {
  QV_BRIDGE_LOG("status: %ld", static_cast<long>(status));
  QV_NEED_ROUTINE(false);
  return RoomPublish(YWConverter::convertFromYWBroadcastStatus(status));
}

bool QVMeetingManager::setRoomLock(bool isLock) {
  QV_BRIDGE_LOG("isLock: %d", isLock);
  QV_NEED_ROUTINE(false);
  return RoomLock(isLock);
}

// Leaves out both the log line and the logging guard, so calling it repeatedly adds nothing to the
// log from here. Without an engine it returns 0, which a caller cannot tell from a running time of
// 0.
uint32_t QVMeetingManager::broadcastRunningTime() {
  if (routine() == nullptr) return 0;
  return RoomPublishTime();
}

// Recording uses the same status values as setStatus: both go through
// convertFromYWBroadcastStatus, so a change in that mapping affects publishing and recording
// together.
bool QVMeetingManager::setRecordingStatus(int64_t status) {
  QV_BRIDGE_LOG("status: %ld", static_cast<long>(status));
  QV_NEED_ROUTINE(false);
  return RoomRecord(YWConverter::convertFromYWBroadcastStatus(status));
}

// The value goes on unchanged. A null key is not refused: engineText turns it into the empty
// string and RoomSetData is still called.
bool QVMeetingManager::setBroadcastInfo(const QString& key, int64_t value) {
  QV_BRIDGE_LOG("key: %s, value = %lld", qUtf8Printable(key), static_cast<long long>(value));
  QV_NEED_ROUTINE(false);
  return RoomSetData(engineText(key), value);
}

// Generates a whole method that takes one user ID: log, engine check, then the wrapper with the
// same ID. The wrapper name is pasted in as a plain call, so it must be something a member
// function can call with an int64_t and whose result converts to bool.
#define QV_USER_OPERATION(operation, wrapper)                                  \
  bool QVMeetingManager::operation(int64_t userID) {                          \
    QV_BRIDGE_LOG("userID: %lld", static_cast<long long>(userID));            \
    QV_NEED_ROUTINE(false);                                                   \
    return wrapper(userID);                                                   \
  }

// For example, activateUserMicrophone(7) logs "userID: 7" and returns RoomOpenUserAudio(7), or
// false without that call if there is no engine.
QV_USER_OPERATION(activateUserMicrophone, RoomOpenUserAudio)
QV_USER_OPERATION(inactivateUserMicrophone, RoomCloseUserAudio)
QV_USER_OPERATION(activateUserCamera, RoomOpenUserVideo)
QV_USER_OPERATION(inactivateUserCamera, RoomCloseUserVideo)

bool QVMeetingManager::refuseUserMedia(int64_t requester, int64_t kind) {
  // Written out in full because it takes a second argument and calls the engine object directly
  // instead of a wrapper.
  QV_BRIDGE_LOG("requester: %lld, kind: %lld", static_cast<long long>(requester), static_cast<long long>(kind));
  QV_NEED_ROUTINE(false);
  // The engine takes the kind as an int, so the 64-bit value is narrowed here, after the log has
  // shown it in full. The engine's numeric answer becomes a bool: anything but 0 is true.
  return routine()->RoomRefuseUserMedia(requester, static_cast<int>(kind)) != 0;
}

#undef QV_USER_OPERATION

bool QVMeetingManager::ejectUser(int64_t userID) {
  QV_BRIDGE_LOG("userID: %lld", static_cast<long long>(userID));
  QV_NEED_ROUTINE(false);
  // A user the engine does not know is turned away here, so RoomEjectUser is not called for that
  // ID. The lookup needs the guard above it, since it goes through routine().
  if (routine()->GetUserInfoByID(userID) == nullptr) return false;
  // This layer never blocks the user's address.
  return RoomEjectUser(userID, false);
}

bool QVMeetingManager::inviteWebUser(int64_t userID, bool toActivateMicrophone) {
  QV_BRIDGE_LOG("userID: %lld, bOn : %d", static_cast<long long>(userID), toActivateMicrophone);
  QV_NEED_ROUTINE(false);
  return RoomInvateUserAudio(userID, toActivateMicrophone);
}

bool QVMeetingManager::checkinCountDownFrom(int32_t seconds) {
  QV_BRIDGE_LOG("number: %ld", static_cast<long>(seconds));
  QV_NEED_ROUTINE(false);
  return RoomRollcall(seconds);
}

// The extra data is optional in practice: a null text reaches RoomHandup as an empty string.
bool QVMeetingManager::handUp(const QString& extraData) {
  QV_BRIDGE_LOG("extraData: %s", qUtf8Printable(extraData));
  QV_NEED_ROUTINE(false);
  return RoomHandup(engineText(extraData));
}

bool QVMeetingManager::handDown() {
  QV_BRIDGE_LOG_EMPTY();
  QV_NEED_ROUTINE(false);
  return RoomHanddown();
}

// Uses the same wrapper as handDown; the true argument is the only difference between the two, so
// a change to RoomHanddown affects both.
bool QVMeetingManager::handAllDown() {
  QV_BRIDGE_LOG_EMPTY();
  QV_NEED_ROUTINE(false);
  return RoomHanddown(true);
}

bool QVMeetingManager::checkin() {
  QV_BRIDGE_LOG_EMPTY();
  QV_NEED_ROUTINE(false);
  return RoomRollcallAck();
}

bool QVMeetingManager::changeRoomHostWithUserID(int64_t userID) {
  QV_BRIDGE_LOG("userId: %lld", static_cast<long long>(userID));
  QV_NEED_ROUTINE(false);
  return RoomGrantHost(userID);
}

bool QVMeetingManager::changeRoomPresentorWithUserID(int64_t userID) {
  QV_BRIDGE_LOG("userId: %lld", static_cast<long long>(userID));
  QV_NEED_ROUTINE(false);
  return RoomGrantPresentor(userID);
}

// Renames without first looking the user up, unlike the overload with strData, which returns false
// itself when the engine has no such user.
bool QVMeetingManager::setNameWithUserID(int64_t userID, const QString& name) {
  QV_BRIDGE_LOG("userId: %lld, newName : %s", static_cast<long long>(userID), qUtf8Printable(name));
  QV_NEED_ROUTINE(false);
  return RoomRename(userID, engineText(name));
}

// Sets name and user data in one RoomRename call. Both values are sent, so a null or empty strData
// goes out as an empty string rather than meaning "leave the data alone". To keep the name and
// change only the data, use setStrUserDataWithUserID.
bool QVMeetingManager::setNameWithUserID(int64_t userID, const QString& name, const QString& strData) {
  QV_BRIDGE_LOG("userId: %lld, newName : %s, strData : %s", static_cast<long long>(userID), qUtf8Printable(name),
                qUtf8Printable(strData));
  QV_NEED_ROUTINE(false);
  if (routine()->GetUserInfoByID(userID) == nullptr) return false;
  return RoomRename(userID, engineText(name), engineText(strData));
}

bool QVMeetingManager::setStrUserDataWithUserID(int64_t userID, const QString& strData) {
  QV_BRIDGE_LOG("userId: %lld, strData : %s", static_cast<long long>(userID), qUtf8Printable(strData));
  // ID 0 is refused before the engine check, so it logs "userId is nil" even when there is no
  // engine either.
  if (userID == 0) {
    QV_BRIDGE_LOG("userId is nil");
    return false;
  }
  QV_NEED_ROUTINE(false);
  // The record is needed for more than proving that the user exists: RoomRename takes name and
  // data together, so the present name has to be read from it first.
  const UserInfo* user = routine()->GetUserInfoByID(userID);
  if (user == nullptr) return false;
  // Only the data changes: the name goes back as the engine has it.
  const std::string currentName = user->strUserName;
  // currentName is a copy of the string, so the argument stays intact even if the rename changes
  // or replaces the record that user points to.
  return RoomRename(userID, currentName, engineText(strData));
}

// The return value and the list are separate answers: the bool is what RoomIDCGetList returned,
// while the list reflects whatever entries were filled in. If there is no engine, the method
// returns before touching *list, and the caller's old value stays.
bool QVMeetingManager::getIDCList(std::optional<QList<YWIDCInfoPtr>>* list) {
  QV_BRIDGE_LOG_EMPTY();
  QV_NEED_ROUTINE(false);
  std::vector<IDCInfo> entries;
  const bool result = RoomIDCGetList(entries);
  std::optional<QList<YWIDCInfoPtr>> found;
  // Collects the log text only. Inside this method the name hides the helper function shown(), so
  // that helper cannot be called here.
  QStringList shown;
  for (const IDCInfo& entry : entries) {
    // The list comes into being with the first entry. No entries therefore gives an empty
    // optional, not an optional holding an empty list, and the log prints "(null)" for it.
    if (!found) found.emplace();
    auto info = std::make_shared<YWIDCInfo>();
    // An ID or name that is not valid UTF-8 becomes a null text, but its entry stays in the list,
    // so the list always has as many items as the engine returned.
    info->idcID = strictUtf8(entry.strID);
    info->idcName = strictUtf8(entry.strName);
    found->append(info);
    shown << info->idcID + QStringLiteral(":") + info->idcName;
  }
  // A line of 52 stars is logged before and after the list to frame it. With entries a/A and b/B,
  // the line between them ends in "tempList = (a:A, b:B)".
  const QString stars(52, QLatin1Char('*'));
  bridgeLogPlain(stars);
  bridgeLogPlain(QStringLiteral("QVMeetingManager ==== getIDCList: ==== tempList = ") +
                 (found ? QStringLiteral("(") + shown.join(QStringLiteral(", ")) + QStringLiteral(")")
                        : QStringLiteral("(null)")));
  bridgeLogPlain(stars);
  // Written whatever result is, so a failed call also replaces the caller's earlier list. Passing
  // null is allowed when only the bool matters.
  if (list != nullptr) *list = found;
  return result;
}

bool QVMeetingManager::getCurrentIDC(QString* idcID) {
  QV_BRIDGE_LOG_EMPTY();
  QV_NEED_ROUTINE(false);
  std::string current;
  const bool result = RoomIDCGetCurrent(current);
  // The && binds tighter than the ?:, so the ID is converted only when the call succeeded and gave
  // a non-empty string; otherwise the output is reset to a null text. The method can thus return
  // true with a null ID. Without an engine this line is not reached and *idcID keeps its old
  // value.
  if (idcID != nullptr) *idcID = result && !current.empty() ? strictUtf8(current) : QString();
  return result;
}

bool QVMeetingManager::setCurrentIDC(const QString& idcID) {
  QV_BRIDGE_LOG("idcID = %s", qUtf8Printable(idcID));
  QV_NEED_ROUTINE(false);
  const std::string copy = engineText(idcID);
  return RoomIDCSetCurrent(copy);
}

bool QVMeetingManager::callPhoneNumber(const QString& number) {
  QV_BRIDGE_LOG("strNumber : %s", qUtf8Printable(number));
  QV_NEED_ROUTINE(false);
  // isEmpty() is true for null and for "", so both are refused before RoomCallPhone. This check
  // follows the engine check: with no engine and no number, only "mRoutine is nil" is logged after
  // the first line.
  if (number.isEmpty()) {
    QV_BRIDGE_LOG("strNumber is nil or length 0");
    return false;
  }
  return RoomCallPhone(engineText(number));
}

// Keeps the same order and refusals as callPhoneNumber. The call is picked out by its number
// alone, as no other handle is passed.
bool QVMeetingManager::cancelCallPhoneNumber(const QString& number) {
  QV_BRIDGE_LOG("strNumber : %s", qUtf8Printable(number));
  QV_NEED_ROUTINE(false);
  if (number.isEmpty()) {
    QV_BRIDGE_LOG("strNumber is nil or length 0");
    return false;
  }
  return RoomCancelCalling(engineText(number));
}

// The silent, engine-typed lookup: it logs nothing and hands out the engine's own pointer. Null
// can mean no engine or no answer from it. getUserInfoByID builds on it and returns an application
// object instead.
UserInfo* QVMeetingManager::GetUserInfoByID(int64_t userID) {
  return routine() != nullptr ? routine()->GetUserInfoByID(userID) : nullptr;
}

UserInfo* QVMeetingManager::GetMyUserInfo() { return routine() != nullptr ? routine()->GetMyUserInfo() : nullptr; }

// The && stops at a missing engine, so routine() is not dereferenced when null. The result is true
// only if the engine exists and answers non-zero; LotteryEnd, LotteryCancel and InitPrvgFromXml
// follow the same pattern.
bool QVMeetingManager::LotteryBegin() { return routine() != nullptr && routine()->LotteryBegin() != 0; }

bool QVMeetingManager::LotteryEnd(const std::string& result) {
  return routine() != nullptr && routine()->LotteryEnd(result) != 0;
}

bool QVMeetingManager::LotteryCancel() { return routine() != nullptr && routine()->LotteryCancel() != 0; }

// Takes the XML as ready bytes and does not check for an empty string; setPrivilegeFromXml does
// that check and the text conversion before it calls this.
bool QVMeetingManager::InitPrvgFromXml(const std::string& xml) {
  return routine() != nullptr && routine()->InitPrvgFromXml(xml) != 0;
}

// The names differ only in the first letter: this method returns the converted application object,
// while GetMyUserInfo returns the engine record it is made from. Mixing them up changes both the
// type and the logging.
YWUserInfoPtr QVMeetingManager::getMyUserInfo() {
  QV_BRIDGE_LOG_EMPTY();
  QV_NEED_ROUTINE(nullptr);
  return YWConverter::convertFromUserInfo(GetMyUserInfo());
}

YWUserInfoPtr QVMeetingManager::getUserInfoByID(int64_t userID) {
  QV_BRIDGE_LOG("userID : %lld", static_cast<long long>(userID));
  QV_NEED_ROUTINE(nullptr);
  return YWConverter::convertFromUserInfo(GetUserInfoByID(userID));
}

bool QVMeetingManager::setPrivilegeFromXml(const QString& xmlStream) {
  QV_BRIDGE_LOG("xmlStream : %s", qUtf8Printable(xmlStream));
  // This is the one operation here that calls makeRoutine(), and it must come before the guard;
  // placed after it, a missing engine object would already have ended the call. It also runs when
  // the XML turns out to be empty, because that check comes later.
  makeRoutine();
  QV_NEED_ROUTINE(false);
  if (xmlStream.isEmpty()) {
    QV_BRIDGE_LOG("xmlStream is nil");
    return false;
  }
  return InitPrvgFromXml(engineText(xmlStream));
}

// ---- Audio --------------------------------------------------------------------------------

#define QV_WRAPPER_OPERATION(result, operation, params, fallback, logCall, call) \
  result QVMeetingManager::operation params {                                  \
    logCall;                                                                   \
    QV_NEED_ROUTINE(fallback);                                                 \
    return call;                                                               \
  }

// The parameter list is passed in its own parentheses, so its commas do not split the macro
// arguments; the commas in the log call and the final call are protected in the same way. The
// final call is evaluated only after the guard, so it may use routine() directly, as muteSpeaker
// does. The volume setters keep the low 16 bits: 65535 passes unchanged, 65536 becomes 0. The
// volume getters widen the result to int64_t and return 0 without an engine.
QV_WRAPPER_OPERATION(bool, activateMicrophone, (), false, QV_BRIDGE_LOG_EMPTY(), AudioOpenMic())
QV_WRAPPER_OPERATION(bool, inactivateMicrophone, (), false, QV_BRIDGE_LOG_EMPTY(), AudioCloseMic())
QV_WRAPPER_OPERATION(bool, inactivateSpeaker, (), false, QV_BRIDGE_LOG_EMPTY(), AudioCloseSpeaker())
QV_WRAPPER_OPERATION(bool, muteMicrophone, (bool mute), false, QV_BRIDGE_LOG("bMute: %d", mute), AudioMuteMic(mute))
QV_WRAPPER_OPERATION(bool, isMicrophoneMute, (), false, QV_BRIDGE_LOG_EMPTY(), AudioIsMicMute())
QV_WRAPPER_OPERATION(bool, muteSpeaker, (bool mute), false, QV_BRIDGE_LOG("bMute: %d", mute),
                     routine()->AudioMuteSpeaker(mute ? 1 : 0) != 0)
QV_WRAPPER_OPERATION(bool, isSpeakerMute, (), false, QV_BRIDGE_LOG_EMPTY(), AudioIsSpeakerMute())
QV_WRAPPER_OPERATION(int64_t, microphoneVolume, (), 0, QV_BRIDGE_LOG_EMPTY(), int64_t{AudioGetMicVolume()})
QV_WRAPPER_OPERATION(bool, setMicrophoneVolume, (int64_t volume), false,
                     QV_BRIDGE_LOG("vol : %lld", static_cast<long long>(volume)),
                     AudioSetMicVolume(static_cast<uint16_t>(volume & 0xFFFF)))
QV_WRAPPER_OPERATION(int64_t, speakerVolume, (), 0, QV_BRIDGE_LOG_EMPTY(), int64_t{AudioGetSpeakerVolume()})
QV_WRAPPER_OPERATION(bool, setSpeakerVolume, (int64_t volume), false,
                     QV_BRIDGE_LOG("vol : %lld", static_cast<long long>(volume)),
                     routine()->AudioSetSpeakerVolume(static_cast<WORD>(volume & 0xFFFF)) != 0)

bool QVMeetingManager::activateSpeaker() {
  // Not generated by QV_WRAPPER_OPERATION, because that macro puts the engine check directly after
  // the log, and here a step has to run between them.
  QV_BRIDGE_LOG_EMPTY();
  // Sound left from before must not play when the speaker opens, engine object or not.
  if (engineEntry().clear_audio_playbuffer != nullptr) engineEntry().clear_audio_playbuffer();
  // Has to stay below the buffer call; moved above it, a missing engine would skip the clearing.
  QV_NEED_ROUTINE(false);
  return routine()->AudioOpenSpeaker() != 0;
}

// ---- Video --------------------------------------------------------------------------------

QV_WRAPPER_OPERATION(bool, activateCamera, (), false, QV_BRIDGE_LOG_EMPTY(), VideoOpenCamera())
QV_WRAPPER_OPERATION(bool, inactivateCamera, (), false, QV_BRIDGE_LOG_EMPTY(), VideoCloseCamera())
QV_WRAPPER_OPERATION(bool, displayVideo, (int64_t userID), false,
                     QV_BRIDGE_LOG("userID: %lld", static_cast<long long>(userID)), VideoDisplayVideo(userID))
QV_WRAPPER_OPERATION(bool, undisplayVideo, (int64_t userID), false,
                     QV_BRIDGE_LOG("userID: %lld", static_cast<long long>(userID)), VideoUndisplayVideo(userID))
QV_WRAPPER_OPERATION(bool, setVideo, (int64_t userID, bool active), false,
                     QV_BRIDGE_LOG("userID:  %lld  active: %d", static_cast<long long>(userID), active),
                     VideoActive(userID, active))

// ---- Documents ----------------------------------------------------------------------------

YWDocDocumentPtr QVMeetingManager::openDocumentForPath(const QString& filePath) {
  QV_BRIDGE_LOG("filePath: %s", qUtf8Printable(shown(filePath)));
  QV_NEED_ROUTINE(nullptr);
  // The document is opened before the converter is looked up. With no converter set, the method
  // returns null although DocOpen has already run, so a null result does not prove that nothing
  // was opened.
  RtDocument* doc = DocOpen(engineText(filePath));
  // Fetched on each call rather than stored, so a converter set or removed between calls takes
  // effect at once.
  YWDocConverterBase* converter = meetingCollaborators().docConverter;
  return converter != nullptr ? converter->convertFromRtDoc(handleOf(doc)) : nullptr;
}

// Takes the same way back as openDocumentForPath: engine pointer, handle, converter. Null can mean
// no engine, no converter, or a null answer from the converter.
YWDocDocumentPtr QVMeetingManager::getCurrentDocument() {
  QV_BRIDGE_LOG_EMPTY();
  QV_NEED_ROUTINE(nullptr);
  RtDocument* doc = DocGetCurrentDoc();
  YWDocConverterBase* converter = meetingCollaborators().docConverter;
  return converter != nullptr ? converter->convertFromRtDoc(handleOf(doc)) : nullptr;
}

// These operations name documents and pages by ID and need no engine document pointer. The casts
// to int are for the %d in the log only; the engine call gets the unsigned value. An ID of
// 4294967295 would therefore show as -1 in the log and still be passed on unchanged.
QV_WRAPPER_OPERATION(bool, openRemoteDocumentForPath, (const QString& filePath), false,
                     QV_BRIDGE_LOG("filePath: %s", qUtf8Printable(shown(filePath))),
                     DocRemoteOpen(engineText(filePath)))
QV_WRAPPER_OPERATION(bool, createWhiteboardWithDocmentName, (const QString& name, bool once), false,
                     QV_BRIDGE_LOG("name: %s, once : %d", qUtf8Printable(shown(name)), once),
                     DocNewWhiteboard(engineText(name), once))
QV_WRAPPER_OPERATION(bool, gotoDocumentWithDocumentId, (uint32_t docId, uint32_t pageId, bool sync2Other), false,
                     QV_BRIDGE_LOG("docId: %d, aPageId : %d, sync2Other : %d", static_cast<int>(docId),
                                   static_cast<int>(pageId), sync2Other),
                     DocGotoPage(docId, pageId, sync2Other))
QV_WRAPPER_OPERATION(bool, documentGotoAnimationWithDocumentId,
                     (uint32_t docId, uint32_t pageId, int32_t step, bool sync2Other), false,
                     QV_BRIDGE_LOG("docId: %d, aPageId : %d, step : %d, sync2Other : %d", static_cast<int>(docId),
                                   static_cast<int>(pageId), step, sync2Other),
                     DocGotoAnimation(docId, pageId, step, sync2Other))
QV_WRAPPER_OPERATION(bool, saveDocumentToServerWithDocumentId, (uint32_t docId), false,
                     QV_BRIDGE_LOG("docId: %d", static_cast<int>(docId)), DocSaveToServer(docId))
QV_WRAPPER_OPERATION(bool, closeDocumentWithDocumentId, (uint32_t docId, bool deleteOnServer), false,
                     QV_BRIDGE_LOG("docId: %d, isDelete : %d", static_cast<int>(docId), deleteOnServer),
                     DocClose(docId, deleteOnServer))
QV_WRAPPER_OPERATION(bool, removeAllAnnotationWithDocumentId, (uint32_t docId, uint32_t pageId), false,
                     QV_BRIDGE_LOG("docId: %d, aPageId : %d", static_cast<int>(docId), static_cast<int>(pageId)),
                     DocRemoveAllAnnotation(docId, pageId))

// Decided: an annotation reaches the engine through its engine counterpart (annoPtr); one that
// has none is refused without calling the engine.
bool QVMeetingManager::addAnnotationWithDocumentId(uint32_t docId, uint32_t pageId, const YWAnnoBasePtr& annotation) {
  // The log shows annoID, or "(null)" when no annotation was given. That tells apart two refusals
  // that both return false: no annotation at all, and one without an engine counterpart.
  QV_BRIDGE_LOG("docId: %d, aPageId : %d, eAnnotation : %s", static_cast<int>(docId), static_cast<int>(pageId),
                annotation ? qUtf8Printable(QString::number(annotation->annoID)) : "(null)");
  QV_NEED_ROUTINE(false);
  // The test of annotation comes first because annoPtr is read through it; the cast then gives the
  // engine type that DocAddAnnotation needs.
  RtAnnoBase* anno = annotation ? engineAnnotationOf(annotation->annoPtr) : nullptr;
  if (anno == nullptr) return false;
  return DocAddAnnotation(docId, pageId, anno);
}

bool QVMeetingManager::removeAnnotationWithDocumentId(uint32_t docId, uint32_t pageId,
                                                      const YWAnnoBasePtr& annotation) {
  QV_BRIDGE_LOG("docId: %d, aPageId : %d, eAnnotation : %s", static_cast<int>(docId), static_cast<int>(pageId),
                annotation ? qUtf8Printable(QString::number(annotation->annoID)) : "(null)");
  QV_NEED_ROUTINE(false);
  // The annotation to remove is identified by its engine object; annoID appears only in the log.
  // An annotation with a correct ID but no engine counterpart therefore cannot be removed this
  // way.
  RtAnnoBase* anno = annotation ? engineAnnotationOf(annotation->annoPtr) : nullptr;
  if (anno == nullptr) return false;
  return DocRemoveAnnotation(docId, pageId, anno);
}

// ---- Questions ----------------------------------------------------------------------------

QV_WRAPPER_OPERATION(bool, askQuestion, (const QString& question), false,
                     QV_BRIDGE_LOG("questionContent : %s", qUtf8Printable(shown(question))),
                     QaAddQuestion(engineText(question)))
QV_WRAPPER_OPERATION(bool, answerQuestion, (const QString& questionID, const QString& answer), false,
                     QV_BRIDGE_LOG("questionID : %s, answerContent : %s", qUtf8Printable(shown(questionID)),
                                   qUtf8Printable(shown(answer))),
                     QaAddAnswer(engineText(questionID), engineText(answer)))
QV_WRAPPER_OPERATION(bool, setQuestion, (const QString& questionID, bool publish), false,
                     QV_BRIDGE_LOG("questionID : %s, isPublished : %d", qUtf8Printable(shown(questionID)), publish),
                     QaPublish(engineText(questionID), publish))

// ---- Chat ---------------------------------------------------------------------------------

namespace {
// Lets the log and the send read a message without testing it for null each time. A null message
// gives a null text, which shown() logs as "(null)" and engineText turns into an empty string, so
// the send operations still call the engine.
QString messageText(const YWChatMessagePtr& message) { return message ? message->text : QString(); }
// Read separately from the plain text, so one may be missing without the other. Text "hi" with a
// null rich text logs "text: hi, richText: (null)" and sends "hi" and "".
QString messageRich(const YWChatMessagePtr& message) { return message ? message->richText : QString(); }
}  // namespace

// Each send passes the plain text first and the rich text second; both are strings, so swapping
// them would still compile. sendMessageToPrivate and sendMessage end in the same ChatWithPersion
// call and differ only in the log, where sendMessage also shows the receiver.
QV_WRAPPER_OPERATION(bool, sendMessageToPublic, (const YWChatMessagePtr& message), false,
                     QV_BRIDGE_LOG("text: %s, richText: %s ", qUtf8Printable(shown(messageText(message))),
                                   qUtf8Printable(shown(messageRich(message)))),
                     ChatWithPublic(engineText(messageText(message)), engineText(messageRich(message))))
QV_WRAPPER_OPERATION(bool, sendMessageToPanelist, (const YWChatMessagePtr& message), false,
                     QV_BRIDGE_LOG("text: %s, richText: %s ", qUtf8Printable(shown(messageText(message))),
                                   qUtf8Printable(shown(messageRich(message)))),
                     ChatWithPanelist(engineText(messageText(message)), engineText(messageRich(message))))
QV_WRAPPER_OPERATION(bool, sendMessageToPrivate, (const YWChatMessagePtr& message, int64_t userID), false,
                     QV_BRIDGE_LOG("text: %s, richText: %s ", qUtf8Printable(shown(messageText(message))),
                                   qUtf8Printable(shown(messageRich(message)))),
                     ChatWithPersion(engineText(messageText(message)), engineText(messageRich(message)), userID))
QV_WRAPPER_OPERATION(bool, sendMessage, (const YWChatMessagePtr& message, int64_t toUser), false,
                     QV_BRIDGE_LOG("text: %s, richText: %s, userID: %lld", qUtf8Printable(shown(messageText(message))),
                                   qUtf8Printable(shown(messageRich(message))), static_cast<long long>(toUser)),
                     ChatWithPersion(engineText(messageText(message)), engineText(messageRich(message)), toUser))
QV_WRAPPER_OPERATION(bool, setUser, (int64_t userID, bool chatEnabled), false,
                     QV_BRIDGE_LOG("userID: %lld, enabled:%d", static_cast<long long>(userID), chatEnabled),
                     ChatEnable(userID, chatEnabled))

// ---- Votes --------------------------------------------------------------------------------

bool QVMeetingManager::submitInvestigation(const QString& investigationID,
                                           const QList<YWInvestigationMyAnswerPtr>& answers) {
  // The count is cast to unsigned long to match %lu, since the size of a QList is a signed type
  // that may have another width.
  QV_BRIDGE_LOG("investigationID: %s, answersArrayCount:%lu", qUtf8Printable(shown(investigationID)),
                static_cast<unsigned long>(answers.size()));
  QV_NEED_ROUTINE(false);
  // Holds one engine item per answer, in the order given. An empty answer list is not refused:
  // VoteSubmit is then called with an empty list.
  std::list<CVoteResultItem> items;
  for (const YWInvestigationMyAnswerPtr& answer : answers)
    items.push_back(YWConverter::convertFromInvestigationMyAnswer(answer.get()));
  // The items live in this local list only until the method returns.
  return VoteSubmit(engineText(investigationID), items);
}

#undef QV_WRAPPER_OPERATION
