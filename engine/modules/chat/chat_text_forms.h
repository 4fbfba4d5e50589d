// The chat's text forms: pure byte-string conversions between what the application hands the
// chat (and the questions) to send and what it shows of a received message. The received rich
// text always becomes one SPAN element whose style has four properties in a fixed order (from a
// SPAN element, a FONT element with a CSS style, or bare text); the plain text gets "<br>" line
// breaks. UTF-8 is handled byte by byte; nothing here fails or keeps state. Any thread.
#pragma once

#include <string>

// The opening tag of a SPAN element with the four style properties read from a CSS style text:
// font size, font weight, colour (ConvertRGB) and font style, each empty when missing.
std::string ExtractParam(const std::string& style);
// The value of key (exact bytes) in a style text: up to the next ";" or the end, untrimmed;
// empty when the key is absent.
std::string ExtractOne(const std::string& style, const std::string& key);
// "rgb(r, g, b)" as "#RRGGBB" (components read as atoi does); any other value unchanged.
std::string ConvertRGB(const std::string& value);

// A text before it is sent: each UTF-16 surrogate written in UTF-8 (CESU form, lead byte 0xED
// and a second byte A0..BF) becomes "[Emoji]": a high half directly followed by a low half is
// one character and one mark; a lone half is one mark; a half cut short at the end of the text
// takes the rest of the text with it. The other 0xED characters (U+D000..U+D7FF, most of Hangul)
// and four-byte sequences stay.
std::string StripSpecialEmoji(const std::string& text);
// The same form for the questions and answers.
std::string StripSpecialEmojiForQA(const std::string& text);
