// The document module's records about whole documents, exchanged with the other clients and
// the root server: the document announcement with its page descriptions (513, 514), the
// commands (515), the grant of a file handle (517), the rename (518) and the two whiteboard
// requests (519, 520). Little-endian; every record starts with the module record header
// (version 1, the 16-bit type). Page content never travels here: it goes through the
// file-block cache.
//
// encode and decode return 1 when the byte stream reported no error; a record owns its strings.
// Threads: any; the records are plain values.
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/modules/doc/doc_fields.h"
#include "engine/room/pdu_base.h"
#include "engine/include/document_records.h"

enum : uint16 {
  PDU_TYPE_PD_DOC = 513,
  PDU_TYPE_PD_PAGE = 514,
  PDU_TYPE_PD_COMMAND = 515,
  PDU_TYPE_PD_APPLY = 517,
  PDU_TYPE_PD_CHANGE = 518,
  PDU_TYPE_PD_WB = 519,
  PDU_TYPE_PD_WB_ONCE = 520,
};

// Command codes of pdu_pd_command.
enum : uint8 {
  PD_CMD_CLOSED = 1,            // doc; p3: 1 when also deleted on the server
  PD_CMD_ACTIVE = 2,            // doc, page made active, its animation step
  PD_CMD_ANISTEP = 3,           // doc, page, animation step
  PD_CMD_SERVER_SAVE = 4,       // doc: save it on the server (to the root server)
  PD_CMD_SERVER_SAVE_RESP = 5,  // doc, result (0 success), meeting user ID of the asker
};

// The only change kind: a rename.
constexpr uint8 PD_CHANGE_RENAME = 3;

// The record header as a field list, for the records' own lists.
using PduHeaderFields = CPduFields<CPduInt<&pdu_base::version>, CPduInt<&pdu_base::type>>;

// 513: a document; its pdu_pd_page records follow in the same message.
struct pdu_pd_doc : pdu_base {
  pdu_pd_doc() : pdu_base(PDU_TYPE_PD_DOC) {}
  uint32 handle = 0;  // the document ID again; receivers ignore it
  uint32 docType = 0;
  int16_t pageCount = 0;  // read signed: at most 32,767 pages
  std::string name;
  uint64 owner = 0;
  uint32 docId = 0;
  uint8 savedOnServer = 0;

  static constexpr auto Fields() {
    using S = pdu_pd_doc;
    return CPduFields<PduHeaderFields, CPduInt<&S::handle>, CPduInt<&S::docType>, CPduInt<&S::pageCount>,
                      CPduStr<&S::name>, CPduInt<&S::owner>, CPduInt<&S::docId>,
                      CPduInt<&S::savedOnServer>>{};
  }
  BOOL encode(CDataPackage& pkg) { return CPduCodec::PutRecord(*this, pkg) ? 1 : 0; }
  BOOL decode(CDataPackage& pkg) { return CPduCodec::GetRecord(*this, pkg) ? 1 : 0; }
};

// 514: one page's description (42 bytes and its six texts).
struct pdu_pd_page : pdu_base {
  pdu_pd_page() : pdu_base(PDU_TYPE_PD_PAGE) {}
  pdu_pd_page(const pdu_pd_page&) = default;
  uint32 reserved1 = 0;
  std::string name;
  uint32 reserved2 = 0;
  uint8 imageBitCount = 24;
  uint16 width = 0;
  uint16 height = 0;
  uint32 pageId = 0;
  std::string thumbData;
  std::string fullText;  // str32
  std::string title;     // str32
  std::string link;
  std::string aniConfig;  // str32
  uint32 aniStep = 0;

  static constexpr auto Fields() {
    using S = pdu_pd_page;
    return CPduFields<PduHeaderFields, CPduInt<&S::reserved1>, CPduStr<&S::name>, CPduInt<&S::reserved2>,
                      CPduInt<&S::imageBitCount>, CPduInt<&S::width>, CPduInt<&S::height>,
                      CPduInt<&S::pageId>, CPduStr<&S::thumbData>, CPduStr32<&S::fullText>,
                      CPduStr32<&S::title>, CPduStr<&S::link>, CPduStr32<&S::aniConfig>,
                      CPduInt<&S::aniStep>>{};
  }
  BOOL encode(CDataPackage& pkg) { return CPduCodec::PutRecord(*this, pkg) ? 1 : 0; }
  BOOL decode(CDataPackage& pkg) { return CPduCodec::GetRecord(*this, pkg) ? 1 : 0; }
  // The six texts plus 48: what a message sizes its buffer by (6 bytes more than needed).
  size_t GetLength() const {
    return name.size() + thumbData.size() + fullText.size() + title.size() + link.size() + aniConfig.size() +
           48;
  }
  void From(const RtPage& page);
  void To(RtPage& page) const;
};

// 515: a command, 16 bytes.
struct pdu_pd_command : pdu_base {
  pdu_pd_command() : pdu_base(PDU_TYPE_PD_COMMAND) {}
  uint8 command = 0;
  uint32 docId = 0;
  uint32 param2 = 0;
  uint32 param3 = 0;

  static constexpr auto Fields() {
    using S = pdu_pd_command;
    return CPduFields<PduHeaderFields, CPduInt<&S::command>, CPduInt<&S::docId>, CPduInt<&S::param2>,
                      CPduInt<&S::param3>>{};
  }
  BOOL encode(CDataPackage& pkg) { return CPduCodec::PutRecord(*this, pkg) ? 1 : 0; }
  BOOL decode(CDataPackage& pkg) { return CPduCodec::GetRecord(*this, pkg) ? 1 : 0; }
};

// 517: handle 0 asks the root server for a file handle; its answer carries one.
struct pdu_pd_apply : pdu_base {
  pdu_pd_apply() : pdu_base(PDU_TYPE_PD_APPLY) {}
  uint32 handle = 0;

  static constexpr auto Fields() {
    using S = pdu_pd_apply;
    return CPduFields<PduHeaderFields, CPduInt<&S::handle>>{};
  }
  BOOL encode(CDataPackage& pkg) { return CPduCodec::PutRecord(*this, pkg) ? 1 : 0; }
  BOOL decode(CDataPackage& pkg) { return CPduCodec::GetRecord(*this, pkg) ? 1 : 0; }
};

// 518: a change of a document; kind 3 renames it (page 0xFFFFFFFF, reserved 0).
struct pdu_pd_change : pdu_base {
  pdu_pd_change() : pdu_base(PDU_TYPE_PD_CHANGE) {}
  uint8 kind = 0;
  uint32 docId = 0;
  uint32 pageId = 0;
  std::string name;
  uint32 reserved = 0;

  static constexpr auto Fields() {
    using S = pdu_pd_change;
    return CPduFields<PduHeaderFields, CPduInt<&S::kind>, CPduInt<&S::docId>, CPduInt<&S::pageId>,
                      CPduStr<&S::name>, CPduInt<&S::reserved>>{};
  }
  BOOL encode(CDataPackage& pkg) { return CPduCodec::PutRecord(*this, pkg) ? 1 : 0; }
  BOOL decode(CDataPackage& pkg) { return CPduCodec::GetRecord(*this, pkg) ? 1 : 0; }
};

// 519 and 520: the local user asks the root server for a whiteboard (520: created once). Only
// sent.
template <uint16 kType>
struct pdu_pd_wb_request : pdu_base {
  pdu_pd_wb_request() : pdu_base(kType) {}
  int64 userId = 0;
  std::string userName;
  std::string wbName;

  static constexpr auto Fields() {
    using S = pdu_pd_wb_request;
    return CPduFields<PduHeaderFields, CPduInt<&S::userId>, CPduStr<&S::userName>, CPduStr<&S::wbName>>{};
  }
  BOOL encode(CDataPackage& pkg) { return CPduCodec::PutRecord(*this, pkg) ? 1 : 0; }
};
struct pdu_pd_wb : pdu_pd_wb_request<PDU_TYPE_PD_WB> {};
struct pdu_pd_wb_once : pdu_pd_wb_request<PDU_TYPE_PD_WB_ONCE> {};

// One message announcing doc with all its pages, in a new package the caller owns and frees
// (DestroyPackage); false (out untouched) when a text is too long for its string form.
bool encode(RtDocument* doc, CDataPackage*& out);

// The record type at offset 1 of a message, nothing consumed; false when it is too short.
bool PeekRecordType(const CDataPackage& pkg, uint16& type);
