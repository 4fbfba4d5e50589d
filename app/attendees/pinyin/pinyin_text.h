// The whole-name forms over the meeting state's HanziToPinyin (which reads the installed table):
// UserNamePinyinText writes each UTF-16 unit's conversion followed by one space (half of a
// surrogate pair converts to nothing but still gets its space), so 张三 gives "zhang  san  ";
// HanziToPinyinText converts a text in pieces of at most 32 bytes that never end inside a UTF-8
// sequence, each piece on its own (a stop at a stray byte drops the rest of that piece only).
// Both take and give UTF-8. Any thread, once the table is installed.
#pragma once

#include <string>

std::string UserNamePinyinText(const std::string& utf8Name);
std::string HanziToPinyinText(const std::string& utf8);
