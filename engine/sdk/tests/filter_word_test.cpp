// The exported word filter works on the engine's one sensitive-word list: text passes as it is
// until the list is in, and is masked from then on.
#include <gtest/gtest.h>

#include "engine/include/corvane.h"
#include "engine/wordfilter/key_word.h"

namespace {

TEST(FilterWord, MasksWithTheEnginesOneList) {
  std::string out = "left over";
  EXPECT_EQ(0, FilterWord("a bad word", out));
  EXPECT_EQ("a bad word", out);
  CKeyWord::Instance()->BuildKeys("bad\nwo rd\n");
  EXPECT_EQ(0, FilterWord("a bad wo rd, b-a-d", out));
  EXPECT_EQ("a *** ** **, *-*-*", out);
  EXPECT_EQ(0, FilterWord("", out));
  EXPECT_EQ("", out);
}

}  // namespace
