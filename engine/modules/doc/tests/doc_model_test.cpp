// The document model: each kind's code and the codes it answers, copies that carry every field
// but `reserved`, the page list's replacement rule, removal, and what construction leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "engine/include/document_records.h"

namespace corvane_test {
namespace {

// Gives a new default-constructed annotation of the kind with this code. A code with no case, such
// as 10 to 15 or 22, gives nullptr, so a caller that uses the result at once, as Anno does, must
// pass a listed code.
std::unique_ptr<RtAnnoBase> Make(int code) {
  switch (code) {
    case 0:
      return std::make_unique<RtAnnoBase>();
    case 1:
      return std::make_unique<RtAnnoPointer>();
    case 2:
      return std::make_unique<RtAnnoFreepen>();
    case 3:
      return std::make_unique<RtAnnoCleaner>();
    case 4:
      return std::make_unique<RtAnnoText>();
    case 5:
      return std::make_unique<RtAnnoCircle>();
    case 6:
      return std::make_unique<RtAnnoRect>();
    case 7:
      return std::make_unique<RtAnnoLine>();
    case 8:
      return std::make_unique<RtAnnoLineEx>();
    case 9:
      return std::make_unique<RtAnnoPointerEx>();
    case 16:
      return std::make_unique<RtAnnoFreepenEx>();
    case 17:
      return std::make_unique<RtAnnoPointerF>();
    case 18:
      return std::make_unique<RtAnnoFreepenF>();
    case 19:
      return std::make_unique<RtAnnoTextF>();
    case 20:
      return std::make_unique<RtAnnoRectF>();
    case 21:
      return std::make_unique<RtAnnoLineF>();
  }
  return nullptr;
}

// Hands out a raw pointer that the caller owns until a page takes it; the page then frees it. The
// code must be one Make knows, since the ID is written without a null check.
RtAnnoBase* Anno(int code, long long id) {
  RtAnnoBase* a = Make(code).release();
  a->m_id = id;
  return a;
}

// The page's list as "kind:id" entries.
std::vector<std::string> List(const RtPage& page) {
  std::vector<std::string> out;
  for (const RtAnnoBase* a : page.annos)
    out.push_back(std::to_string(a->type()) + ":" + std::to_string(a->id()));
  return out;
}

// GetInterface must return the object itself for its own code and its bases' codes, and nullptr
// for the rest. Kind 8, for example, answers 0, 7 and 8, while 17 answers only 0 and 17 although
// it counts as a pointer mark in a page's list.
TEST(DocModelTest, EachKindAnswersItsOwnCodeAndThoseOfItsBases) {
  const std::vector<std::pair<int, std::set<int>>> table = {
      {0, {0}},      {1, {0, 1}},   {2, {0, 2}},    {3, {0, 3}},    {4, {0, 4}},      {5, {0, 5}},
      {6, {0, 6}},   {7, {0, 7}},   {8, {0, 7, 8}}, {9, {0, 1, 9}}, {16, {0, 2, 16}}, {17, {0, 17}},
      {18, {0, 18}}, {19, {0, 19}}, {20, {0, 20}},  {21, {0, 21}}};
  for (const auto& [code, answers] : table) {
    SCOPED_TRACE(code);
    std::unique_ptr<RtAnnoBase> a = Make(code);
    EXPECT_EQ(a->type(), code);
    // The range runs through the gap from 10 to 15 and one past the highest code, so codes that no
    // kind has must give nullptr too.
    for (int asked = 0; asked <= 22; ++asked) {
      RtAnnoBase* got = a->GetInterface(static_cast<RtAnnoType>(asked));
      EXPECT_EQ(got, answers.count(asked) ? a.get() : nullptr) << "asked " << asked;
    }
    // copy() is called through the base pointer and must still make an object of the full kind,
    // separate from the source and owned by the caller.
    std::unique_ptr<RtAnnoBase> c(a->copy());
    EXPECT_EQ(c->type(), code);
    EXPECT_NE(c.get(), a.get());
  }
}

// Each field gets a value unlike the one construction leaves, so a field that copy() forgot would
// show up as a zero or false.
TEST(DocModelTest, ACopyCarriesEveryFieldButReservedAndOwnsItsPoints) {
  RtAnnoFreepenF pen;
  pen.m_id = 77;
  pen.docId = 5;
  pen.pageId = 6;
  // Needs more than 32 bits, so an owner ID cut short on the way would be seen.
  pen.ownerId = 1LL << 40;
  pen.reserved = true;
  pen.color = 0x112233;
  pen.lineSize = 9;
  pen.highlight = true;
  pen.stepType = 2;
  pen.delay = 1500;
  pen.reserved32 = 42;
  for (int i = 0; i < 500; ++i) pen.points.push_back({i * 0.5f, -i * 1.0f});
  std::unique_ptr<RtAnnoFreepenF> c(static_cast<RtAnnoFreepenF*>(pen.copy()));
  EXPECT_FALSE(c->reserved);
  EXPECT_EQ(c->id(), 77);
  EXPECT_EQ(c->docId, 5u);
  EXPECT_EQ(c->pageId, 6u);
  EXPECT_EQ(c->ownerId, 1LL << 40);
  EXPECT_EQ(c->color, 0x112233u);
  EXPECT_EQ(c->lineSize, 9);
  EXPECT_TRUE(c->highlight);
  EXPECT_EQ(c->stepType, 2);
  EXPECT_EQ(c->delay, 1500u);
  EXPECT_EQ(c->reserved32, 42u);
  ASSERT_EQ(c->points.size(), 500u);
  EXPECT_EQ(c->points[499].x, 249.5f);
  // Changing the source after the copy shows that the points are not shared: the copy still holds
  // 0 in its first point.
  pen.points[0].x = 9;
  EXPECT_EQ(c->points[0].x, 0.0f);

  RtAnnoTextF text;
  // The last two bytes are one UTF-8 character, so the text must come through byte for byte.
  text.text = "caf\xc3\xa9";
  text.rect.right = 3.25f;
  std::unique_ptr<RtAnnoTextF> t(static_cast<RtAnnoTextF*>(text.copy()));
  EXPECT_EQ(t->text, text.text);
  EXPECT_EQ(t->rect.right, 3.25f);
}

// Appending removes at most one entry, the first that is a pointer mark or has both the kind and
// the ID of the new one, and then puts the new one at the end. With 1:7, 2:5 on the page and 2:5
// added, the pointer 1:7 is met first and goes, so the older 2:5 stays and the list holds 2:5
// twice.
TEST(DocModelTest, AppendingTakesOutTheFirstPointerOrEqualAnnotation) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, long long>> before;
    std::pair<int, long long> added;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {"a pointer goes with the next annotation", {{2, 5}, {1, 7}}, {6, 8}, {"2:5", "6:8"}},
      {"a stroke sent again replaces the earlier one", {{2, 5}, {1, 7}}, {2, 5}, {"1:7", "2:5"}},
      {"only the first match: a pointer before the equal stroke", {{1, 7}, {2, 5}}, {2, 5}, {"2:5", "2:5"}},
      {"a float pointer too", {{17, 3}, {6, 4}}, {6, 4}, {"6:4", "6:4"}},
      {"the same ID of another kind stays", {{6, 4}}, {20, 4}, {"6:4", "20:4"}},
      {"the same kind and ID is replaced", {{4, 9}, {5, 1}}, {4, 9}, {"5:1", "4:9"}},
      {"a pointer replaces an older pointer", {{9, 1}}, {9, 2}, {"9:2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RtPage page;
    // The starting list is filled directly, not through appendAnno, whose rule would already take
    // out the pointer in a list such as 1:7, 2:5.
    for (const auto& [code, id] : c.before) page.annos.push_back(Anno(code, id));
    page.appendAnno(Anno(c.added.first, c.added.second));
    EXPECT_EQ(List(page), c.after);
  }
  // An object already on the page moves to the end and is not deleted (ASan would say).
  RtPage page;
  RtAnnoBase* stroke = Anno(2, 5);
  page.appendAnno(stroke);
  page.appendAnno(Anno(3, 2));
  page.appendAnno(stroke);
  EXPECT_EQ(List(page), (std::vector<std::string>{"3:2", "2:5"}));
  // Compares addresses: the entry at the end must be the same object, not an equal one.
  EXPECT_EQ(page.annos.back(), stroke);
}

// removeAnno answers the ID it removed, or 0 if no entry has it. ID 0 empties the page and answers
// 0 as well, so the result alone does not tell these two apart.
TEST(DocModelTest, RemovalByIdAndOfTheWholePage) {
  RtPage page;
  page.appendAnno(Anno(2, 10));
  page.appendAnno(Anno(6, 11));
  page.appendAnno(Anno(4, 12));
  EXPECT_EQ(page.removeAnno(99), 0);
  EXPECT_EQ(page.annos.size(), 3u);
  EXPECT_EQ(page.removeAnno(11), 11);
  EXPECT_EQ(List(page), (std::vector<std::string>{"2:10", "4:12"}));
  EXPECT_EQ(page.removeAnno(0), 0);
  EXPECT_TRUE(page.annos.empty());
}

// The page's rules applied to a plain list by walking it, as the indexed page must agree with.
struct WalkedPage {
  std::vector<std::pair<int, long long>> annos;
  static bool Pointer(int code) { return code == 1 || code == 9 || code == 17; }
  // Keeps the same rule as appendAnno: the first pointer mark or entry of equal kind and ID goes,
  // then the new one is added last.
  void Append(int code, long long id) {
    for (auto it = annos.begin(); it != annos.end(); ++it) {
      if (!Pointer(it->first) && (it->first != code || it->second != id)) continue;
      // The loop must end here, as the erase makes the iterator invalid and only one entry may go.
      annos.erase(it);
      break;
    }
    annos.emplace_back(code, id);
  }
  // Takes out only the oldest entry with this ID, whatever its kind; a later twin stays. Unlike
  // removeAnno it gives 0 no special meaning.
  void Remove(long long id) {
    for (auto it = annos.begin(); it != annos.end(); ++it)
      if (it->second == id) {
        annos.erase(it);
        return;
      }
  }
  std::vector<std::string> List() const {
    std::vector<std::string> out;
    for (const auto& [code, id] : annos) out.push_back(std::to_string(code) + ":" + std::to_string(id));
    return out;
  }
};

TEST(DocModelTest, TheIndexedPageAgreesWithAWalkOfItsListOverMixedChanges) {
  // Twins of one ID, pointer marks and removals of IDs with several entries, in a fixed mix.
  const int codes[] = {2, 6, 20, 1, 9, 17, 4, 19, 16};
  RtPage page;
  WalkedPage walked;
  uint32_t state = 7;
  for (int step = 0; step < 3000; ++step) {
    // Unsigned arithmetic wraps by definition, so the fixed start value gives the same sequence of
    // steps on every run and a failing step number can be reproduced.
    state = state * 1103515245u + 12345u;
    // IDs run from 1 to 40: few enough that twins come up often, and never 0, which would empty
    // the indexed page but not the walked one.
    const long long id = 1 + (state >> 8) % 40;
    if ((state >> 4) % 5 == 0) {
      page.removeAnno(id);
      walked.Remove(id);
    } else {
      const int code = codes[(state >> 16) % 9];
      page.appendAnno(Anno(code, id));
      walked.Append(code, id);
    }
    // After each step the lookup by ID must find the entry that a walk meets first, or none when
    // the walk finds none. With twins such as 2:5 and 6:5, a stale index would show here as the
    // wrong kind.
    const RtAnnoBase* first = page.annos.First(id);
    auto expected = std::find_if(walked.annos.begin(), walked.annos.end(), [&](auto& a) { return a.second == id; });
    ASSERT_EQ(first != nullptr, expected != walked.annos.end()) << step;
    if (first) ASSERT_EQ(first->type(), expected->first) << step;
  }
  EXPECT_EQ(List(page), walked.List());
  // Guards against an agreement that proves little because both lists ended up nearly empty.
  EXPECT_GT(page.annos.size(), 10u);
}

TEST(DocModelTest, ConstructionLeavesZerosButTheColourDepth) {
  RtPage page;
  EXPECT_EQ(page.imageBitCount, 24);
  EXPECT_EQ(page.id, 0u);
  EXPECT_FALSE(page.dataSent);
  RtDocument doc;
  EXPECT_EQ(doc.currentPageIndex, 0);  // names no page while there is none
  EXPECT_TRUE(doc.pages.empty());
  EXPECT_EQ(doc.savedOnServer, 0);
  RtAnnoLineF line;
  EXPECT_EQ(line.reserved32, 0u);
  EXPECT_EQ(line.rect.left, 0.0f);
  EXPECT_FALSE(line.reserved);
  // A document frees its pages and they their annotations (ASan holds the rest).
  auto* owned = new RtDocument;
  owned->pages.push_back(new RtPage);
  owned->pages.back()->appendAnno(Anno(18, 1));
  delete owned;
}

}  // namespace
}  // namespace corvane_test
