/*
 * Exports the word filter as one function over the shared CKeyWord.
 */
#include <string>

#include "engine/base/export.h"
#include "engine/include/corvane.h"
#include "engine/wordfilter/key_word.h"

CORVANE_EXPORT int FilterWord(const std::string& in, std::string& out) {
  return CKeyWord::Instance()->Filter(in, out);
}
