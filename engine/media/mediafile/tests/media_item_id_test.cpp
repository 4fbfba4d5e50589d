// The media item ID text: encodings written out by hand, and what splitting makes of each.
#include <gtest/gtest.h>

#include <string>

#include "engine/media/mediafile/live_demand_interface.h"

namespace {

// The starting values are markers: a "?" or 77 still there after a decode shows that the field was
// not written, which an empty string or 0 could not show.
struct Split {
  VOD_TYPE type = VOD_TYPE_LOCAL;
  long long owner = 77;
  std::string name = "?", url = "?", conference = "?", site = "?", service = "?";
};

// The conference is passed before the site, although the text holds the site first
// ("relay*-1*N*S*C*T" has site S, conference C). Both are strings, so a swap here would compile
// and show up only in the relay cases.
Split Decode(const std::string& id) {
  Split s;
  ILivedemandSink::DecodeID(id, s.type, s.owner, s.name, s.url, s.conference, s.site, s.service);
  return s;
}

TEST(MediaItemId, EncodingsAndTheirRoundTrips) {
  struct Case {
    VOD_TYPE type;
    long long owner;
    const char *name, *url, *site, *conference, *service;
    const char* text;
  };
  const Case cases[] = {
      {VOD_TYPE_LOCAL, 12345, "clip", "/tmp/a.mp4", "", "", "", "local*12345*clip*/tmp/a.mp4"},
      {VOD_TYPE_SERVER, -1, "news", "http://s/v.flv", "", "", "", "server*-1*news*http://s/v.flv"},
      {VOD_TYPE_RELAY, -1, "N", "", "S", "C", "T", "relay*-1*N*S*C*T"},
      {VOD_TYPE_LOCAL, 9, "a*b*c", "/x.mkv", "", "", "", "local*9*a*b*c*/x.mkv"},
      {VOD_TYPE_SERVER, 9, "*", "u", "", "", "", "server*9***u"},
      {VOD_TYPE_RELAY, 3, "big*room", "", "site", "conf", "7", "relay*3*big*room*site*conf*7"},
  };
  for (const Case& c : cases) {
    // The old text must be replaced, not appended to.
    std::string id = "old";
    ILivedemandSink::EncodeID(id, c.type, c.owner, c.name, c.url, c.conference, c.site, c.service);
    EXPECT_EQ(id, c.text);
    Split s = Decode(id);
    EXPECT_EQ(s.type, c.type) << id;
    EXPECT_EQ(s.owner, c.owner) << id;
    EXPECT_EQ(s.name, c.name) << id;
    if (c.type == VOD_TYPE_RELAY) {
      EXPECT_EQ(s.site, c.site) << id;
      EXPECT_EQ(s.conference, c.conference) << id;
      EXPECT_EQ(s.service, c.service) << id;
      EXPECT_EQ(s.url, "?") << id;  // left as it was
    } else {
      EXPECT_EQ(s.url, c.url) << id;
      EXPECT_EQ(s.site, "?") << id;
      EXPECT_EQ(s.conference, "?") << id;
      EXPECT_EQ(s.service, "?") << id;
    }
  }
  // A kind other than the three gets the relay word with the two-field tail.
  std::string id;
  ILivedemandSink::EncodeID(id, static_cast<VOD_TYPE>(7), 1, "n", "u", "c", "s", "t");
  EXPECT_EQ(id, "relay*1*n*u");
}

TEST(MediaItemId, TextsThatAreNotWellFormed) {
  struct Case {
    const char* text;
    VOD_TYPE type;
    long long owner;
    const char *name, *url;
  };
  // An unknown first word, matched by case, gives the server type. The owner is read up to the
  // first character that is no digit, so "12ab" gives 12 and "-x" gives 0.
  const Case cases[] = {
      {"", VOD_TYPE_SERVER, 0, "", ""},
      {"plain", VOD_TYPE_SERVER, 0, "plain", "plain"},
      {"Local*5*clip*/a.mp4", VOD_TYPE_SERVER, 5, "clip", "/a.mp4"},
      {"LOCAL*5*clip*/a.mp4", VOD_TYPE_SERVER, 5, "clip", "/a.mp4"},
      {"local*5*clip*/dir*x/a.mp4", VOD_TYPE_LOCAL, 5, "clip*/dir", "x/a.mp4"},  // "*" in a URL splits it
      {"local*12ab*n*u", VOD_TYPE_LOCAL, 12, "n", "u"},
      {"local*-x*n*u", VOD_TYPE_LOCAL, 0, "n", "u"},
      {"local*5", VOD_TYPE_LOCAL, 5, "", "5"},  // the text after the last "*"
      {"local*5*u", VOD_TYPE_LOCAL, 5, "", "u"},
  };
  for (const Case& c : cases) {
    Split s = Decode(c.text);
    EXPECT_EQ(s.type, c.type) << c.text;
    EXPECT_EQ(s.owner, c.owner) << c.text;
    EXPECT_EQ(s.name, c.name) << c.text;
    EXPECT_EQ(s.url, c.url) << c.text;
  }
  // Relay texts with too few pieces never read outside the text.
  for (const char* text : {"relay", "relay*", "relay*1", "relay*1*n", "relay*1*n*s", "relay*1*n*s*c", "relay***"}) {
    Split s = Decode(text);
    EXPECT_EQ(s.type, VOD_TYPE_RELAY) << text;
  }
  // One piece short, the fields fill from the end: service, conference and site take c, s and n,
  // and the name is left empty.
  Split s = Decode("relay*1*n*s*c");
  EXPECT_EQ(s.service, "c");
  EXPECT_EQ(s.conference, "s");
  EXPECT_EQ(s.site, "n");
  EXPECT_EQ(s.name, "");
}

}  // namespace
