// A message class of one family's factory: how the factory makes and decodes it by its type
// code, and how generic code (fuzz targets, tests) encodes and measures a message it holds
// only by its family's base. One table of rows per family; CPduClassIndex looks codes up.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <span>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/base/engine_types.h"

template <class Base>
struct CPduClassT {
  uint16 wType;
  const char* szName;
  Base* (*pfnCreate)();
  int (*pfnDecode)(Base&, CDataPackage&);
  int (*pfnEncode)(Base&, CDataPackage&);
  int (*pfnGetLength)(const Base&);
};

template <class Base, class T>
struct CPduClassOf {
  static Base* Create() { return new T(); }
  static int Decode(Base& pdu, CDataPackage& pkg) { return static_cast<T&>(pdu).Decode(pkg); }
  static int Encode(Base& pdu, CDataPackage& pkg) { return static_cast<T&>(pdu).Encode(pkg); }
  static int GetLength(const Base& pdu) { return static_cast<const T&>(pdu).GetLength(); }
};

#define UC_PDU_CLASS_OF(Base, code, T)                                                                     \
  CPduClassT<Base> {                                                                                       \
    code, #T, &CPduClassOf<Base, T>::Create, &CPduClassOf<Base, T>::Decode, &CPduClassOf<Base, T>::Encode, \
        &CPduClassOf<Base, T>::GetLength                                                                   \
  }

// The rows of some family tables, ordered by type code. Built once; read-only afterwards.
template <class Base>
class CPduClassIndex {
 public:
  CPduClassIndex(std::initializer_list<std::span<const CPduClassT<Base>>> families) {
    size_t count = 0;
    for (auto family : families) count += family.size();
    m_rows.reserve(count);
    for (auto family : families)
      for (const auto& row : family) m_rows.push_back(row);
    std::sort(m_rows.begin(), m_rows.end(), [](const auto& a, const auto& b) { return a.wType < b.wType; });
  }
  const CPduClassT<Base>* Find(uint16 type) const {
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), type,
                               [](const CPduClassT<Base>& row, uint16 t) { return row.wType < t; });
    return it != m_rows.end() && it->wType == type ? &*it : nullptr;
  }
  std::span<const CPduClassT<Base>> All() const { return m_rows; }

 private:
  std::vector<CPduClassT<Base>> m_rows;
};
