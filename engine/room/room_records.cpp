/*
 * Converts room records to little-endian bytes in a package and back. The base part goes first,
 * then the record's own fields, and decode reads them in the order encode wrote them, so a change
 * to one side needs the same change to the other. A failure in the base or the stream returns
 * FALSE.
 */
#include "engine/room/room_records.h"

#include "engine/base/byte_stream.h"

namespace {
using Stream = CByteStreamT<CDataPackage, CLittleEndianConvertor>;
BOOL Good(const Stream& s) {
  return s.IsGood() ? TRUE : FALSE;
}

// The two user-control records differ only in the width of the target.
template <class R>
BOOL EncodeControl(R& r, CDataPackage& pkg) {
  // The qualified call matters: a plain r.encode(pkg) would land in the record's own encode, which
  // calls this template again without end.
  if (!r.pdu_base::encode(pkg)) return FALSE;
  Stream os(pkg);
  os << r.command << r.target << r.parameter;
  os.WriteString(r.text.data(), static_cast<DWORD>(r.text.size()));
  return Good(os);
}

template <class R>
BOOL DecodeControl(R& r, CDataPackage& pkg) {
  if (!r.pdu_base::decode(pkg)) return FALSE;
  Stream is(pkg);
  is >> r.command >> r.target >> r.parameter >> r.text;
  // Fields are read straight into the record, so after FALSE some may already be overwritten.
  return Good(is);
}

}  // namespace

BOOL pdu_room_user_ctrl::encode(CDataPackage& pkg) {
  return EncodeControl(*this, pkg);
}
BOOL pdu_room_user_ctrl::decode(CDataPackage& pkg) {
  return DecodeControl(*this, pkg);
}
BOOL pdu_room_user_ctrl2::encode(CDataPackage& pkg) {
  return EncodeControl(*this, pkg);
}
BOOL pdu_room_user_ctrl2::decode(CDataPackage& pkg) {
  return DecodeControl(*this, pkg);
}

BOOL pdu_room_query_user_log::encode(CDataPackage& pkg) {
  if (!pdu_base::encode(pkg)) return FALSE;
  Stream os(pkg);
  os << kind;
  os.WriteStringWith4BytesLength(value.data(), static_cast<DWORD>(value.size()));
  return Good(os);
}

BOOL pdu_room_query_user_log::decode(CDataPackage& pkg) {
  if (!pdu_base::decode(pkg)) return FALSE;
  Stream is(pkg);
  is >> kind;
  // Must stay paired with the four-byte length that encode writes.
  is.ReadStringWith4BytesLength(value);
  return Good(is);
}

BOOL pdu_room_rollcall_result::encode(CDataPackage& pkg) {
  if (!pdu_base::encode(pkg)) return FALSE;
  Stream os(pkg);
  os.WriteStringWith4BytesLength(document.data(), static_cast<DWORD>(document.size()));
  return Good(os);
}

BOOL pdu_room_rollcall_result::decode(CDataPackage& pkg) {
  if (!pdu_base::decode(pkg)) return FALSE;
  Stream is(pkg);
  is.ReadStringWith4BytesLength(document);
  return Good(is);
}
