// Votes in bulk: the meeting's vote templates (downloaded once per process and imported once per
// meeting, through the imported-vote list), vote text and records from the application, and the
// export of every vote.
#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/modules/vote/module_vote.h"
#include "engine/modules/vote/vote_streams.h"

namespace {

// The imported-vote list holds each id behind one length byte.
constexpr size_t kMaxListedId = 255;

// Set once the template download has been started or found to have nothing to do; for the
// whole process, whatever meeting follows.
bool g_templatesStarted = false;

}  // namespace

void ModuleVote::DownloadTemplate() {
  LOG_THIS_INFO("ModuleVote::DownloadTemplate, _First = " << static_cast<int>(g_templatesStarted)
                                                          << ", isReady = " << static_cast<int>(IsReady())
                                                          << ", template size = " << m_lstTemplateUrl.size());
  if (g_templatesStarted || !IsReady()) return;
  g_templatesStarted = true;
  if (!m_pHttpGetFile) return;
  for (const std::string& url : m_lstTemplateUrl) {
    LOG_THIS_INFO("ModuleVote::DownloadTemplate, url = " << url);
    m_pHttpGetFile->Downlaod(url, this, std::string(), 0, 0);
  }
}

void ModuleVote::OnDownloadResult(int result, IHttpGetFile* file) {
  LOG_THIS_INFO("ModuleVote::OnDownloadResult, url = " << (file ? file->GetURI(1) : std::string())
                                                       << ", nResult = " << result);
  if (result != 0 || !IsReady() || !file) return;
  CDataPackage* data = file->GetFileData();
  ImportFromUrl(data ? data->FlattenPackage() : std::string());
}

BOOL ModuleVote::ImportFromUrl(const std::string& xml) {
  LOG_THIS_INFO("ModuleVote::ImportFromUrl, xml = " << xml);
  std::vector<std::string> listed;
  m_resMgr.GetImportVoteId(listed);
  std::list<CVoteGroup*> votes;
  decode_vote_stream(votes, xml, 0);
  bool imported = false;
  for (CVoteGroup* vote : votes) {
    const std::string templateId = vote->strId;
    if (std::find(listed.begin(), listed.end(), templateId) != listed.end()) {
      LOG_THIS_INFO("ModuleVote::ImportFromUrl, vote has exist, id = " << templateId);
      delete vote;
      continue;
    }
    vote->strId = CreateUUID();
    for (CVoteQuestion& question : vote->vecQuestion) question.strId = CreateUUID();
    // Only a vote the others have heard of counts as imported: a refused one is tried again by
    // the next client.
    if (!AddGroup(vote, 1)) {
      LOG_THIS_WARN("ModuleVote::ImportFromUrl, vote not added, id = " << templateId);
    } else if (templateId.size() > kMaxListedId) {
      LOG_THIS_WARN("ModuleVote::ImportFromUrl, id too long for the imported-vote list, length = "
                    << templateId.size());
    } else {
      listed.push_back(templateId);
      imported = true;
    }
    delete vote;
  }
  if (imported) m_resMgr.SetImportVoteId(listed, 0xFFFFFFFF);
  return FALSE;
}

BOOL ModuleVote::VoteImport(const std::string& xml) {
  LOG_THIS_INFO("ModuleVote::VoteImport");
  std::list<CVoteGroup*> votes;
  const bool rv = decode_vote_stream(votes, xml, 1);
  for (CVoteGroup* vote : votes) {
    vote->llOwner = MyConfigUser();
    AddGroup(vote, 1);
    delete vote;
  }
  return rv ? TRUE : FALSE;
}

BOOL ModuleVote::VoteImportData(std::list<CVoteGroup>& groups) {
  for (CVoteGroup& vote : groups) {
    vote.llOwner = MyConfigUser();
    if (!AddGroup(&vote, 1)) return FALSE;
  }
  return TRUE;
}

BOOL ModuleVote::VoteExport(std::string& out) {
  return encode_vote_stream(out, m_voteManager.Groups(), CVoteManager::ACTION_QUESTION) ? TRUE : FALSE;
}
