// ResourceMgr: the local copy of the conference resources that the room or a module session
// holds (named channels and the key-value entries that are the meeting's shared, server-kept
// state), with the channel look-ups, the channel join and leave requests and the key-value
// store on top.
//
// Identity rules: adding and modifying find an entry by type and description, removing by
// type and value; the first match in list order is taken. Entries are never reordered.
// Threads: engine main thread only; no locks.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "engine/conference/meeting.h"
#include "engine/conference/meeting_session.h"
#include "engine/include/corvane_types.h"

class ResourceMgr {
 public:
  // The table, in the order the entries were added.
  class _Resource : public std::list<CSimpleResource> {
   public:
    // Adds a copy unless an entry of the same type and description exists.
    void Append(const CSimpleResource& r);
    // Erases the first entry of the same type and value.
    void Remove(const CSimpleResource& r);
    // The first entry of the same type and description takes r's value and text.
    void Update(const CSimpleResource& r);
    // Applies add, remove and modify in order; other kinds are skipped.
    void Update(DWORD count, const CUpdateResource* updates);
  };

  // The first channel (type 0) named exactly name, copied into out; 0 and out untouched when none.
  BOOL QueryChannel(const std::string& name, CSimpleResource& out) const;
  // The module's default channel ("GEN_SESS_DEF_CHANN_A") and the room's all-users channel
  // ("GEN_ROOM_DEF_CHANN_A"); 0 when absent.
  DWORD GetSessDefaultChan() const;
  DWORD GetRoomAllChannel() const;

  // Join (kind 3) and leave (kind 4) requests through the session: 1 when it accepted them.
  BOOL JoinChannel(DWORD channelId);
  BOOL LeaveChannel(DWORD channelId);

  // The panelists' channel ("PANELIST"), which the chat and the sharing modules share: its id,
  // 0 when absent; and the request (kind 0, add) that makes it: 1 when the session accepted it.
  DWORD GetChatChan4Panelist() const;
  BOOL CreateChatChan4Panelist();

  // The key-value store; the key is a resource type. With a meeting facade the update goes to
  // the room's resources, else through the session; with neither nothing is sent and 0 comes
  // back. 1 when the send was accepted.
  BOOL _setKV(unsigned short key, DWORD value, LONGLONG owner, IMeeting* meeting);
  BOOL _setKV(unsigned short key, const std::string& text, LONGLONG owner, IMeeting* meeting);
  // The 64-bit form: stored as the value's unsigned decimal text.
  BOOL _setKV(unsigned short key, LONGLONG value, LONGLONG owner, IMeeting* meeting);
  // The signed 64-bit number at the start of the first entry of type key; 0 and value
  // untouched when there is no entry.
  BOOL _getKV(unsigned short key, LONGLONG& value) const;

  // The first entry of type key, or null.
  const CSimpleResource* FindKey(unsigned short key) const;

  // The vote session's imported-vote list (type 29): each id behind one length byte. Get
  // empties ids and fills it (length 0 skipped; a length beyond the data ends the list); 0 and
  // ids untouched when there is no such entry. Set stores the list with value as the entry's
  // 64-bit value, through the session; an id of more than 255 bytes cannot be written and is
  // left out. 1 when the request was accepted.
  BOOL GetImportVoteId(std::vector<std::string>& ids) const;
  BOOL SetImportVoteId(const std::vector<std::string>& ids, unsigned value);

  _Resource resources;
  // The module session a module's table sends its requests through; not owned.
  IMeetingSession* session = nullptr;

 private:
  enum Form { kNumber, kText };
  BOOL SetKV(unsigned short key, Form form, DWORD value, const std::string& text, LONGLONG owner,
             IMeeting* meeting);
  BOOL SendChannelRequest(DWORD kind, DWORD channelId, const std::string& name = std::string());
};

// The decimal text of a 64-bit key value as _getKV reads it. The text is written unsigned, so
// a negative value is its two's complement in digits: an unsigned number up to 2^64 - 1 is
// taken back as those 64 bits, and a signed one as atoll reads it.
LONGLONG ParseKeyValue64(const std::string& text);
