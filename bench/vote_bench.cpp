// The vote streams of a large meeting, 200 votes of 10 questions with 4 options each: reading the
// vote stream into vote records beside TinyXML parsing the same text, and writing the records as
// the vote stream beside TinyXML printing the same document (bytes a second).
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <list>
#include <string>

#include "engine/modules/vote/vote_streams.h"

namespace {

// Together this makes 2,000 questions and 8,000 answers in one stream.
constexpr int kVotes = 200, kQuestions = 10, kOptions = 4;

// The list holds plain pointers to groups made with new, so whoever receives it must pass it to
// Free. Identifiers are built from the parent's, as in "vote-3-q1-a2", which keeps them unique
// over the whole stream.
std::list<CVoteGroup*> MakeVotes() {
  std::list<CVoteGroup*> votes;
  for (int v = 0; v < kVotes; ++v) {
    auto* g = new CVoteGroup;
    g->strId = "vote-" + std::to_string(v);
    g->strSubject = "Which of these would you choose for the meeting number " + std::to_string(v) + "?";
    for (int q = 0; q < kQuestions; ++q) {
      CVoteQuestion question;
      question.strId = g->strId + "-q" + std::to_string(q);
      question.strType = q % 2 ? "multi" : "single";
      question.nScore = q;
      question.strSubject = "Question " + std::to_string(q) + " of the vote, with some words in it";
      for (int a = 0; a < kOptions; ++a) {
        CVoteAnwser answer;
        answer.strId = question.strId + "-a" + std::to_string(a);
        answer.strContent = "Option " + std::to_string(a) + ": a short answer text";
        // The comparison applies to the remainder, so each question has exactly one correct
        // option, the "multi" ones included: question 6 gives 6 % 4 = 2 and marks option 2.
        answer.bCorrect = a == q % kOptions;
        // push_back stores a copy, so an answer must be complete before it is added, and likewise
        // a question needs all its answers before it joins the group.
        question.vecAnswer.push_back(answer);
      }
      g->vecQuestion.push_back(question);
    }
    votes.push_back(g);
  }
  return votes;
}

void Free(std::list<CVoteGroup*>& votes) {
  for (CVoteGroup* g : votes) delete g;
  // The list is emptied after the deletes so that no dangling pointers stay in it.
  votes.clear();
}

// Our own encoder produces the text that both decoders read. The records can be freed before
// returning, as the string owns its characters.
std::string Text() {
  std::list<CVoteGroup*> votes = MakeVotes();
  std::string xml;
  encode_vote_stream(xml, votes, CVoteManager::ACTION_QUESTION);
  Free(votes);
  return xml;
}

void BM_DecodeVoteStream_Ours(benchmark::State& state) {
  const std::string xml = Text();
  for (auto _ : state) {
    std::list<CVoteGroup*> votes;
    decode_vote_stream(votes, xml, 0);
    benchmark::DoNotOptimize(votes.size());
    // The groups made by the decoder are deleted inside the loop, so this cost is part of the
    // figure, just as the peer destroys its document in each step.
    Free(votes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_DecodeVoteStream_Ours)->Unit(benchmark::kMillisecond);

void BM_DecodeVoteStream_Peer(benchmark::State& state) {
  const std::string xml = Text();
  for (auto _ : state) {
    TiXmlDocument doc;
    // The peer stops at the parsed tree and builds no vote records from it.
    doc.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    benchmark::DoNotOptimize(doc.FirstChild());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_DecodeVoteStream_Peer)->Unit(benchmark::kMillisecond);

void BM_EncodeVoteStream_Ours(benchmark::State& state) {
  std::list<CVoteGroup*> votes = MakeVotes();
  // The string lives outside the loop so that the length of the last text can be used for the byte
  // rate.
  std::string xml;
  for (auto _ : state) {
    encode_vote_stream(xml, votes, CVoteManager::ACTION_QUESTION);
    benchmark::DoNotOptimize(xml.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
  Free(votes);
}
BENCHMARK(BM_EncodeVoteStream_Ours)->Unit(benchmark::kMillisecond);

void BM_EncodeVoteStream_Peer(benchmark::State& state) {
  const std::string text = Text();
  TiXmlDocument doc;
  doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  std::string xml;
  for (auto _ : state) {
    // A TiXmlPrinter collects its output in a buffer, so each step needs a new one; a reused
    // printer would append the document again.
    TiXmlPrinter printer;
    doc.Accept(&printer);
    xml = printer.CStr();
    benchmark::DoNotOptimize(xml.data());
  }
  // The rate uses the length of the printer's own output, which may differ from our encoder's in
  // white space.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_EncodeVoteStream_Peer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
