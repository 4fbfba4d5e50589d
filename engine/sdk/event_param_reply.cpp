#include "engine/sdk/event_param_reply.h"

#include <tinyxml.h>

#include "engine/base/log_wrapper.h"
#include "engine/base/util_api.h"

namespace {

// The first child element of that name, and its text: the first child node when it is text.
bool Child(const TiXmlElement* root, const char* name, std::string& text) {
  const TiXmlElement* element = root->FirstChildElement(name);
  if (!element) return false;
  const TiXmlNode* first = element->FirstChild();
  const TiXmlText* node = first ? first->ToText() : nullptr;
  text = node ? node->ValueStr() : std::string();
  return true;
}

}  // namespace

EventParamReply EventParamReply::Decode(const std::string& body) {
  EventParamReply reply;
  TiXmlDocument doc;
  std::string why;
  if (!XmlBounds::Parse(body, kLimits, doc, why)) {
    LOG_WARN("EventParamReply::Decode: an answer of " << body.size() << " bytes is not read: " << why);
    return reply;
  }
  const TiXmlElement* root = doc.FirstChildElement("getEventParamResponse");
  std::string result;
  if (!root || !Child(root, "result", result)) return reply;
  reply.usable = true;
  reply.ok = result == "ok";
  reply.hasReason = Child(root, "reason", reply.reason);
  std::string encoded;
  reply.hasParam = Child(root, "param", encoded);
  if (reply.hasParam) CUtilAPI::Base64Decoder(encoded.c_str(), reply.param);
  reply.hasIniUrl = Child(root, "iniUrl", reply.iniUrl);
  return reply;
}
