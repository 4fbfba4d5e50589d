// The launch code and the event-parameter request built from it. A launch code is hexadecimal
// text (lower-case digits; any other character counts as 0) whose bytes are lines "key=value"
// ended by line feeds. Free functions of the caller's thread.
#pragma once

#include <string>

// Longest launch code read; a longer one is refused unread.
constexpr size_t kMaxLaunchCodeLength = 16384;
// The request document's buffer: at most this many bytes less one.
constexpr size_t kEventParamRequestBuffer = 2048;

// Decodes code and fills the seven values; true only when every key was found, each followed
// by a line feed. Each output is cleared just before it is filled.
bool parse_param(const std::string& code, std::string& api, std::string& evtID, std::string& userID,
                 std::string& siteID, std::string& updateRoot, std::string& productName,
                 std::string& productLang);

// The "getEventParam" document with the three values escaped; false when it would not fit the
// request buffer.
bool BuildEventParamRequest(const std::string& eventId, const std::string& userId, const std::string& siteId,
                            std::string& document);
