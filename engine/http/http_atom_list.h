// CHttpAtom and CHttpAtomList: HTTP header and method names interned once per process, so
// that every name comparison in the HTTP stack is a pointer comparison. Atom texts never move
// and live as long as the process; atoms may be passed between threads.
//
// Only the engine's own code adds names (SetOrAddRequestHeader and the like, a fixed set);
// names that arrive from peers are looked up, never added, so a peer cannot grow the table.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/mutex_wrapper.h"
#include "engine/base/singleton_t.h"

class CHttpAtom {
 public:
  constexpr CHttpAtom() = default;
  explicit constexpr CHttpAtom(const char* text) : m_pText(text) {}

  const char* get() const { return m_pText; }
  bool empty() const { return m_pText == nullptr; }
  bool operator==(const CHttpAtom& other) const { return m_pText == other.m_pText; }
  bool operator!=(const CHttpAtom& other) const { return m_pText != other.m_pText; }

 private:
  const char* m_pText = nullptr;
};

// X-macro of the 82 initial atoms: member name, text.
#define CORVANE_HTTP_ATOMS(X)                               \
  X(Accept, "Accept")                                       \
  X(Accept_Charset, "Accept-Charset")                       \
  X(Accept_Encoding, "Accept-Encoding")                     \
  X(Accept_Language, "Accept-Language")                     \
  X(Accept_Ranges, "Accept-Ranges")                         \
  X(Age, "Age")                                             \
  X(Allow, "Allow")                                         \
  X(Authentication, "Authentication")                       \
  X(Authorization, "Authorization")                         \
  X(Cache_Control, "Cache-Control")                         \
  X(Connection, "Connection")                               \
  X(Content_Base, "Content-Base")                           \
  X(Content_Encoding, "Content-Encoding")                   \
  X(Content_Language, "Content-Language")                   \
  X(Content_Length, "Content-Length")                       \
  X(Content_Location, "Content-Location")                   \
  X(Content_MD5, "Content-MD5")                             \
  X(Content_Range, "Content-Range")                         \
  X(Content_Transfer_Encoding, "Content-Transfer-Encoding") \
  X(Content_Type, "Content-Type")                           \
  X(Date, "Date")                                           \
  X(Derived_From, "Derived-From")                           \
  X(ETag, "Etag")                                           \
  X(Expect, "Expect")                                       \
  X(Expires, "Expires")                                     \
  X(From, "From")                                           \
  X(Forwarded, "Forwarded")                                 \
  X(Host, "Host")                                           \
  X(If_Match, "If-Match")                                   \
  X(If_Match_Any, "If-Match-Any")                           \
  X(If_Modified_Since, "If-Modified-Since")                 \
  X(If_None_Match, "If-None-Match")                         \
  X(If_None_Match_Any, "If-None-Match-Any")                 \
  X(If_Range, "If-Range")                                   \
  X(If_Unmodified_Since, "If-Unmodified-Since")             \
  X(Keep_Alive, "Keep-Alive")                               \
  X(Last_Modified, "Last-Modified")                         \
  X(Link, "Link")                                           \
  X(Location, "Location")                                   \
  X(Max_Forwards, "Max-Forwards")                           \
  X(Message_Id, "Message-Id")                               \
  X(Mime, "Mime")                                           \
  X(Pragma, "Pragma")                                       \
  X(Vary, "Vary")                                           \
  X(Proxy_Authenticate, "Proxy-Authenticate")               \
  X(Proxy_Authorization, "Proxy-Authorization")             \
  X(Proxy_Connection, "Proxy-Connection")                   \
  X(Range, "Range")                                         \
  X(Referer, "Referer")                                     \
  X(Retry_After, "Retry-After")                             \
  X(Server, "Server")                                       \
  X(TE, "TE")                                               \
  X(Title, "Title")                                         \
  X(Trailer, "Trailer")                                     \
  X(Transfer_Encoding, "Transfer-Encoding")                 \
  X(Upgrade, "Upgrade")                                     \
  X(URI, "URI")                                             \
  X(User_Agent, "User-Agent")                               \
  X(Version, "Version")                                     \
  X(Warning, "Warning")                                     \
  X(WWW_Authenticate, "WWW-Authenticate")                   \
  X(Set_Cookie, "Set-Cookie")                               \
  X(Cookie, "Cookie")                                       \
  X(Content_Disposition, "Content-Disposition")             \
  X(X_Forwarded_For, "x-forwarded-for")                     \
  X(X_Real_IP, "X-Real-IP")                                 \
  X(Sec_websocket_key, "sec-websocket-key")                 \
  X(websocketVersion, "websocketVersion")                   \
  X(origin, "origin")                                       \
  X(sec_websocket_origin, "sec-websocket-origin")           \
  X(sec_websocket_protocol, "sec-websocket-protocol")       \
  X(sec_websocket_extensions, "sec-websocket-extensions")   \
  X(Options, "OPTIONS")                                     \
  X(Head, "HEAD")                                           \
  X(Post, "POST")                                           \
  X(Put, "PUT")                                             \
  X(Get, "GET")                                             \
  X(Index, "INDEX")                                         \
  X(Delete, "DELETE")                                       \
  X(Trace, "TRACE")                                         \
  X(Connect, "CONNECT")                                     \
  X(M_Post, "M-POST")

class CHttpAtomList {
 public:
  // Names added at run time beyond this many are refused (the empty atom): a backstop, the
  // engine itself adds a few dozen at most.
  static constexpr size_t kMaxAddedAtoms = 4096;

  static CHttpAtomList* Instance();

  void CreateAtomTable();
  // The canonical atom of name (blanks trimmed, case ignored). Unknown names are added when
  // add is non-zero, else the empty atom is given. Any thread.
  CHttpAtom ResolveAtom(std::string_view name, unsigned char add);
  CHttpAtom ResolveAtom(const std::string& name, unsigned char add) {
    return ResolveAtom(std::string_view(name), add);
  }
  CHttpAtom ResolveAtom(const char* name, unsigned char add) {
    return ResolveAtom(std::string_view(name), add);
  }

#define CORVANE_HTTP_ATOM_DECLARE(member, text) static const CHttpAtom member;
  CORVANE_HTTP_ATOMS(CORVANE_HTTP_ATOM_DECLARE)
#undef CORVANE_HTTP_ATOM_DECLARE

 private:
  friend class CSingletonT<CHttpAtomList>;
  CHttpAtomList();
  ~CHttpAtomList();

  // Orders as strcasecmp does; the views point at atom texts, which never move.
  struct CaseLess {
    bool operator()(std::string_view a, std::string_view b) const;
  };

  std::set<std::string_view, CaseLess> m_atoms;
  // The initial atoms in an open-addressed table by a case-blind hash; filled before the table
  // is published and never changed, so the names of every day are found without the lock.
  static constexpr size_t kInitialSlots = 256;
  static size_t HashNoCase(std::string_view name);
  std::string_view m_initial[kInitialSlots];
  bool m_bTableMade = false;
  std::vector<char*> m_ownedTexts;
  CMutexWrapper m_mutex;
};
