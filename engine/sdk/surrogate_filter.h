// The UTF-16 surrogates that some senders write into UTF-8 (each half as three bytes, lead byte
// 0xED and a second byte A0..BF): the user names of the facade and the chat's texts replace them
// with a mark of their own. Any thread; no state.
#pragma once

#include <string>

// Each encoded surrogate becomes mark: a high half directly followed by a low half (one
// character outside the basic plane) is one mark, a lone half is one mark, and a half cut short
// at the end of the text takes the rest of the text with it. The other 0xED characters
// (U+D000..U+D7FF, most of Hangul), four-byte sequences and a lead byte ending the text stay.
std::string ReplaceEncodedSurrogates(const std::string& text, const char* mark);
