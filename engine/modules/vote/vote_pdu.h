// The vote session's messages: the vote data (0x702), which carries every vote, answer-card and
// first-to-answer command with its id, its sender and its XML, and the address of an external
// vote page (0x701). Little-endian; each starts with the module record header (version 1, the
// 16-bit type); strings are a 16-bit length and their bytes.
//
// encode and decode return 1 when the byte stream reported no error; a string of 65,535 bytes
// or more cannot be encoded. Threads: any; the records are plain values.
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/pdu/pdu_codec.h"
#include "engine/pdu/pdu_field_kinds.h"
#include "engine/room/pdu_base.h"

enum : uint16 {
  PDU_TYPE_VOTE_POSTURL = 0x701,
  PDU_TYPE_VOTE_DATA = 0x702,
};

// Commands of pdu_vote_data.
enum : uint8 {
  VOTE_CMD_NEW = 1,
  VOTE_CMD_DEL = 2,
  VOTE_CMD_PUSHWEB = 3,
  VOTE_CMD_FEEDBACK = 4,
  VOTE_CMD_FINISH = 5,
  VOTE_CMD_PUSHRESULT = 6,
  CARD_CMD_PUBLISH = 17,
  CARD_CMD_PUBLISHRESULT = 18,
  CARD_CMD_SUBMIT = 19,
  CARD_CMD_FINISH = 20,
  VIE_TO_ANSWER_FIRST_START = 33,
  VIE_TO_ANSWER_FIRST_END = 34,
  VIE_TO_ANSWER_FIRST_SUBMIT = 35,
};

using VotePduHeader = CPduFields<CPduInt<&pdu_base::version>, CPduInt<&pdu_base::type>>;

struct pdu_vote_data : pdu_base {
  pdu_vote_data() : pdu_base(PDU_TYPE_VOTE_DATA) {}
  pdu_vote_data(uint8 aCommand, const std::string& anId) : pdu_base(PDU_TYPE_VOTE_DATA), command(aCommand), id(anId) {}
  uint8 command = 0;
  std::string id;  // the vote id, or the command id of a card or round
  int64 owner = 0;  // the sender
  std::string xml;

  static constexpr auto Fields() {
    using S = pdu_vote_data;
    return CPduFields<VotePduHeader, CPduInt<&S::command>, CPduStr<&S::id>, CPduInt<&S::owner>, CPduStr<&S::xml>>{};
  }
  BOOL encode(CDataPackage& pkg) { return CPduCodec::PutRecord(*this, pkg) ? 1 : 0; }
  BOOL decode(CDataPackage& pkg) { return CPduCodec::GetRecord(*this, pkg) ? 1 : 0; }
  // What a sender sizes its package by.
  size_t GetLength() const { return id.size() + xml.size() + 28; }
};

struct pdu_vote_posturl : pdu_base {
  pdu_vote_posturl() : pdu_base(PDU_TYPE_VOTE_POSTURL) {}
  explicit pdu_vote_posturl(const std::string& anUrl) : pdu_base(PDU_TYPE_VOTE_POSTURL), url(anUrl) {}
  std::string url;

  static constexpr auto Fields() {
    using S = pdu_vote_posturl;
    return CPduFields<VotePduHeader, CPduStr<&S::url>>{};
  }
  BOOL encode(CDataPackage& pkg) { return CPduCodec::PutRecord(*this, pkg) ? 1 : 0; }
  BOOL decode(CDataPackage& pkg) { return CPduCodec::GetRecord(*this, pkg) ? 1 : 0; }
  size_t GetLength() const { return url.size() + 11; }
};

// The 16-bit type behind the version byte; false when the package is shorter.
bool PeekVotePduType(const CDataPackage& pkg, uint16& type);
