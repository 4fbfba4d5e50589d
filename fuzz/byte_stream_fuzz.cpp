// Byte-stream reads of every kind over arbitrary bytes cut into an arbitrary chain of headers,
// checked against a flat model of the same bytes. Input: a cut count (low 5 bits), that many
// cut bytes (low 6 bits: the piece length; high 2 bits: the kind of header), an operation
// count, that many operation bytes, then the payload. The payload left after the cuts goes
// into one last header. Run libFuzzer with -close_fd_mask=2: refused reads log every time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/base/byte_stream.h"
#include "engine/base/data_package.h"

namespace {

using LEStream = CByteStreamT<CDataPackage, CLittleEndianConvertor>;
using BEStream = CByteStreamT<CDataPackage, CBigEndianConvertor>;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Next() { return at < size ? data[at++] : 0; }
};

// One more header of the chain holding `piece` payload bytes, of the kind chosen by the input.
CDataPackage* MakeHeader(unsigned kind, const uint8_t* bytes, unsigned piece) {
  const char* text = reinterpret_cast<const char*>(bytes);
  switch (kind) {
    case 1:  // a window onto the input itself
      return new CDataPackage(piece, text, CDataPackage::DUPLICATED, piece);
    case 2: {  // a block whose first bytes were read already and that has room left
      auto* header = new CDataPackage(piece + 8, nullptr, CDataPackage::DUPLICATED);
      header->Write("\xEE\xEE\xEE", 3);
      header->AdvanceTopLevelReadPtr(3);
      header->Write(text, piece);
      return header;
    }
    default: {
      auto* header = new CDataPackage(piece, nullptr, CDataPackage::DUPLICATED);
      header->Write(text, piece);
      return header;
    }
  }
}

// The flat bytes and the read outcome that one stream must produce.
struct Model {
  const std::string* flat;
  size_t* pos;
  int status = 0;
  int refused = 0;  // calls after the failure; each only logs, so a few prove the point

  size_t Left() const { return flat->size() - *pos; }
  // Takes up to n bytes; returns how many were there (all when the status was clear and enough).
  size_t Take(size_t n, std::string* out) {
    size_t got = n <= Left() ? n : Left();
    if (out) out->assign(*flat, *pos, got);
    *pos += got;
    if (got < n) status = RV_ERROR_WOULD_BLOCK;
    return got;
  }
};

template <class Stream, class Convertor, class T>
void ReadInteger(Stream& stream, Model& model) {
  T value;
  memset(&value, 0x5A, sizeof(value));
  T expected = value;
  if (model.status == 0) {
    std::string raw;
    model.Take(sizeof(T), &raw);
    memcpy(&expected, raw.data(), raw.size());
    if (model.status == 0) expected = Convertor::Swap(expected);
  }
  stream >> value;
  Check(value == expected);
}

template <class Stream, class Convertor>
void ReadString(Stream& stream, Model& model, bool fourBytes) {
  std::string text = "prior";
  std::string expected = text;
  uint32_t length = 0;
  if (model.status == 0) {
    std::string raw;
    model.Take(fourBytes ? 4 : 2, &raw);
    if (model.status == 0) {
      if (fourBytes) {
        uint32_t wire;
        memcpy(&wire, raw.data(), 4);
        length = CLittleEndianConvertor::Swap(wire);
      } else {
        uint16_t wire;
        memcpy(&wire, raw.data(), 2);
        length = Convertor::Swap(wire);
      }
    }
  }
  if (!fourBytes && length >= 32767) {
    model.status = RV_ERROR_UNEXPECTED;
  } else {
    expected.clear();
    if (length) model.Take(length, &expected);
  }
  if (fourBytes)
    stream.ReadStringWith4BytesLength(text);
  else
    stream >> text;
  Check(text == expected);
  Check(text.capacity() <= 2 * (expected.size() + 32));  // nothing sized from the length alone
}

template <class Stream, class Convertor>
void Step(Stream& stream, Model& model, unsigned kind, unsigned param) {
  switch (kind) {
    case 0:
      ReadInteger<Stream, Convertor, uint8_t>(stream, model);
      break;
    case 1:
      ReadInteger<Stream, Convertor, int8_t>(stream, model);
      break;
    case 2:
      ReadInteger<Stream, Convertor, uint16_t>(stream, model);
      break;
    case 3:
      ReadInteger<Stream, Convertor, int16_t>(stream, model);
      break;
    case 4:
      ReadInteger<Stream, Convertor, uint32_t>(stream, model);
      break;
    case 5:
      ReadInteger<Stream, Convertor, int32_t>(stream, model);
      break;
    case 6:
      ReadInteger<Stream, Convertor, uint64_t>(stream, model);
      break;
    case 7:
      ReadInteger<Stream, Convertor, int64_t>(stream, model);
      break;
    case 8:
      ReadString<Stream, Convertor>(stream, model, false);
      break;
    case 9:
      ReadString<Stream, Convertor>(stream, model, true);
      break;
    default: {  // raw bytes
      const size_t n = param * param * 5;
      std::string out(n, '\x5A');
      std::string expected = out;
      if (model.status == 0) {
        std::string raw;
        model.Take(n, &raw);
        expected.replace(0, raw.size(), raw);
      }
      stream.Read(out.data(), static_cast<DWORD>(n));
      Check(out == expected);
    }
  }
  Check(stream.GetResultRead() == model.status);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const unsigned cuts = in.Next() & 31;
  Input cut{data, size, in.at};
  in.at += cuts;
  const unsigned ops = in.Next();
  Input op{data, size, in.at};
  in.at += ops;
  if (in.at > size) in.at = size;
  const uint8_t* payload = data + in.at;
  const size_t length = size - in.at;

  CDataPackage* head = nullptr;
  size_t used = 0;
  for (unsigned i = 0; i <= cuts; ++i) {
    const uint8_t choice = i < cuts ? cut.Next() : 0;
    const size_t want = i < cuts ? (choice & 63u) : length - used;
    const unsigned piece = static_cast<unsigned>(want <= length - used ? want : length - used);
    CDataPackage* header = MakeHeader(choice >> 6, payload + used, piece);
    used += piece;
    if (head)
      head->Append(header);
    else
      head = header;
  }
  std::string flat(reinterpret_cast<const char*>(payload), length);
  Check(head->FlattenPackage() == flat);
  Check(head->GetPackageLength() == length);

  size_t pos = 0;
  size_t saved = 0;
  bool haveSaved = false;
  Model le{&flat, &pos};
  Model be{&flat, &pos};
  LEStream leStream(*head);
  BEStream beStream(*head);
  for (unsigned i = 0; i < ops; ++i) {
    const uint8_t code = op.Next();
    const unsigned kind = code & 15;
    const unsigned param = code >> 5;
    if (kind <= 10) {
      Model& model = code & 16 ? be : le;
      if (model.status != 0 && ++model.refused > 3) continue;
      if (code & 16)
        Step<BEStream, CBigEndianConvertor>(beStream, be, kind, param);
      else
        Step<LEStream, CLittleEndianConvertor>(leStream, le, kind, param);
    } else if (kind == 11) {  // peek
      const unsigned n = param * 3, offset = param * param;
      std::string out(n, '\0');
      unsigned done = 0;
      int rv = head->Peek(out.data(), n, offset, &done);
      const size_t left = flat.size() - pos;
      Check((rv == 0) == (offset + n <= left));
      if (offset <= left)
        Check(out.compare(0, done, flat, pos + offset, done) == 0 &&
              done == std::min<size_t>(n, left - offset));
    } else if (kind == 12) {  // split and join again
      const unsigned start = param * param * 3;
      const size_t left = flat.size() - pos;
      if (start > left) continue;  // a misuse the assertion reports; not a stream matter
      CDataPackage* rest = head->Disjoint(start);
      Check(head->GetPackageLength() == start);
      if (rest) {
        Check(rest->FlattenPackage() == flat.substr(pos + start));
        head->Append(rest);
      } else {
        Check(start == left);
      }
      haveSaved = false;
    } else if (kind == 13) {
      head->SavePackageReadPtr();
      saved = pos;
      haveSaved = true;
    } else if (kind == 14 && haveSaved) {
      head->RewindPackage(1);
      pos = saved;
    } else if (kind == 15) {
      CDataPackage* dup = head->DuplicatePackage();
      Check(dup->FlattenPackage() == flat.substr(pos));
      dup->DestroyPackage();
    }
    Check(head->GetPackageLength() == flat.size() - pos);
  }
  head->DestroyPackage();
  return 0;
}
