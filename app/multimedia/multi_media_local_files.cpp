/*
 * Turns a button press or chosen file paths into whiteboards, documents and media items shared in
 * the meeting. A press leads to an open panel, the chosen paths are checked one by one, and
 * QVMeetingManager is then asked to share them. Documents and media use one name-to-path map in
 * QVMeetingCenter: a file is entered before the engine is asked and taken out if the engine
 * refuses. The sharing role is checked in the outer functions, not in those that take a single
 * path, so a direct caller of the latter must check it first. Refusals are told through a
 * replaceable presenter.
 */
#include "app/multimedia/multi_media_local_files.h"

#include <QtCore/QFileInfo>

#include "app/bridge/qv_meeting_manager.h"
#include "app/docpanel/qv_document_item_view.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/multimedia/qv_multi_title_view_manage.h"
#include "app/multimedia/yw_lod_manager.h"
#include "app/platform/appkit/open_panel.h"
#include "app/platform/foundation/localized_strings.h"
#include "app/platform/foundation/log.h"

namespace multi_media_local_files {

namespace {

const QString kNoRights = QStringLiteral("需要主讲人权限，本次数据操作取消");
const QString kSameName = QStringLiteral("该文档名称已存在，本次数据操作取消");
const QString kNoMediaFiles = QStringLiteral("本次会议不能共享媒体文件，本次数据操作取消");

// The static is built on first use and handed out by reference, so setPopoverPresenter() assigns
// the same object that popover() reads. It is empty until then.
std::function<void(const QString&)>& presenter() {
  static std::function<void(const QString&)> show;
  return show;
}

// Without a presenter the text goes to the log, so a refusal still leaves a trace.
void popover(const QString& text) {
  if (presenter()) {
    presenter()(text);
  } else {
    platform::log(QStringLiteral("multimedia area: %1").arg(text));
  }
}

// Either role is enough: organizer or lecturer.
bool mayShare() {
  const QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  return center->isMyUserRoleOrganizer() || center->isMyUserRoleLecturer();
}

QString lastComponent(const QString& path) { return QFileInfo(path).fileName(); }

// A directory fails this check as well as a missing path.
bool existingFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

OpenPanelRunner& panelRunner() {
  static OpenPanelRunner run;
  return run;
}

// The chosen paths of a modal open panel over the folder, for the types; none when cancelled.
std::optional<QStringList> choose(const QString& folder, bool multiSelect, const QStringList& types) {
  platform::OpenPanel panel;
  panel.setPrompt(QStringLiteral("打开"));
  panel.setCanChooseFiles(true);
  panel.setCanChooseDirectories(false);
  panel.setAllowsMultipleSelection(multiSelect);
  panel.setAllowedFileTypes(types);
  panel.setDirectoryURL(folder);
  // The runner stands in for runModal() after the panel is fully set up, so it can inspect the
  // settings. Its nullopt means cancelled, just as here, which differs from an empty list.
  if (panelRunner()) return panelRunner()(panel);
  if (panel.runModal() != platform::OpenPanel::kOKButton) return std::nullopt;
  return panel.URLs();
}

// The name without its last extension ("clip.final.mov" is "clip.final"; ".mp4" is empty).
QString titleOfName(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}

}  // namespace

// These extensions filter the panel only; paths passed straight to DocOpenRemoteFiles() are not
// checked against them.
QStringList documentFileTypes() {
  return {QStringLiteral("docx"), QStringLiteral("doc"), QStringLiteral("png"), QStringLiteral("jpg"),
          QStringLiteral("jpeg"), QStringLiteral("bmp"), QStringLiteral("pdf"), QStringLiteral("txt"),
          QStringLiteral("ppt"),  QStringLiteral("pptx")};
}

QString getWhiteboardName() {
  // A lookup that gives back the key itself counts as untranslated, and the built-in name is used.
  const QString name = platform::localizedStringFromTable(QStringLiteral("whiteboard"), QStringLiteral("Localizable"));
  return name == QStringLiteral("whiteboard") ? QStringLiteral("白板") : name;
}

void setPopoverPresenter(std::function<void(const QString&)> show) { presenter() = std::move(show); }

void showPopover(const QString& text) { popover(text); }

// An empty name means the default one. Missing rights are told to the user, while an engine
// refusal shows only in the returned false.
bool DocNewWhiteboard(const QString& given, bool once) {
  const QString name = given.isEmpty() ? getWhiteboardName() : given;
  if (!mayShare()) {
    popover(kNoRights);
    return false;
  }
  const bool ok = QVMeetingManager::sharedMeetingManager()->createWhiteboardWithDocmentName(name, once);
  if (ok) {
    YWDocManager::shareDocumentManager()->openWhenCreated(name);
    QVMeetingDelegate::sharedInstance()->showMainWindowAlertMessageNew(name + QStringLiteral(" 数据共享成功"));
  }
  return ok;
}

// Enters the file name in the map and returns the path to upload; an empty result means do not
// upload, and sameName tells a clash from a missing name. With "a.pdf" known as /x/a.pdf, asking
// for /y/a.pdf is a clash while /x/a.pdf exists. If that file is gone, or the same path is asked
// for again, the entry is written anew and the path returned. Whether the new path exists is left
// to the callers.
QString checkDocumentUploadPath(const QString& path, bool* sameName) {
  if (sameName != nullptr) *sameName = false;
  const QString name = path.isEmpty() ? QString() : lastComponent(path);
  if (name.isEmpty()) return {};
  QMap<QString, QString>& chosen = QVMeetingCenter::sharedInstance()->selectDocumentNameMap();
  const auto known = chosen.constFind(name);
  if (known != chosen.constEnd() && *known != path && existingFile(*known)) {
    if (sameName != nullptr) *sameName = true;  // another file under that name: not handed over
    return {};
  }
  chosen.insert(name, path);
  return path;
}

// Looks in the displayed list, not in the map of chosen paths. A null list or an empty name gives
// false.
bool isHasSameDocNameWithPath(const QString& path, const QVDocumentItemView* list) {
  const QString name = path.isEmpty() ? QString() : lastComponent(path);
  return !name.isEmpty() && list != nullptr && list->nameMapList().contains(name);
}

bool DocOpenRemoteFromPath(const QString& path, QVDocumentItemView* list) {
  if (!existingFile(path)) return false;
  const QString name = lastComponent(path);
  bool sameName = false;
  const QString upload = checkDocumentUploadPath(path, &sameName);
  if (sameName) popover(kSameName);
  if (upload.isEmpty()) return false;
  const bool ok = QVMeetingManager::sharedMeetingManager()->openRemoteDocumentForPath(upload);
  if (!ok) {
    // A leftover entry would make a different file of this name count as a clash, although nothing
    // was shared.
    QVMeetingCenter::sharedInstance()->selectDocumentNameMap().remove(name);
    return false;
  }
  // The row is added after the engine accepts, so a refused file does not appear. The list may be
  // null.
  if (list != nullptr) {
    list->insertItemListByDocUpload(name);
    list->reloadData();
  }
  return true;
}

void DocOpenRemoteFiles(const QStringList& paths, QVDocumentItemView* list) {
  if (!mayShare()) {
    popover(kNoRights);
    return;
  }
  // A single file already listed is reported at once. With several, listed ones are skipped
  // quietly and the message comes only if none is left: of three paths with one listed, counted
  // ends at 2 and no such message is shown here.
  if (paths.size() < 2) {
    if (paths.isEmpty() || paths.first().isEmpty()) return;
    if (isHasSameDocNameWithPath(paths.first(), list)) {
      popover(kSameName);
      return;
    }
    DocOpenRemoteFromPath(paths.first(), list);
    return;
  }
  int counted = 0;
  for (const QString& path : paths) {
    if (isHasSameDocNameWithPath(path, list)) continue;
    // Counts attempts, not successes: a file that fails to open still keeps the final message
    // away.
    ++counted;
    DocOpenRemoteFromPath(path, list);
  }
  if (counted == 0) popover(kSameName);
}

QStringList mediaFileTypes() {
  static const char* const kTypes[] = {
      "avi", "dat",  "wmv",  "wma", "wmp", "wm",  "asf", "rm",   "ram", "rmvb", "ra",  "mpg", "mpeg",
      "mpe", "m1v",  "m2v",  "mpv2", "mp2v", "mp4", "m4v", "m4p", "vob", "ac3",  "dts", "mov", "qt",
      "mr",  "3gp",  "3gpp", "3g2", "3gp2", "swf", "ogg", "mpa", "mp3", "wav",  "aif", "aifc", "aiff",
      "rmi", "rpm",  "rt",   "rp",  "smi", "smil", "scm", "ts",  "tp",  "tpr",  "pva", "pss", "wv",
      "mp2", "m1a",  "m2a",  "aac", "m2ts", "evo", "ifo", "cda", "flv"};
  QStringList types;
  for (const char* type : kTypes) types << QString::fromLatin1(type);
  return types;
}

void setOpenPanelRunner(OpenPanelRunner run) { panelRunner() = std::move(run); }

// The role is checked in DocOpenRemoteFiles(), after the panel closes. Cancelling ends here
// without a message.
void DocOpenRemoteFile(const QString& folder, bool multiSelect) {
  const std::optional<QStringList> chosen = choose(folder, multiSelect, documentFileTypes());
  if (chosen) DocOpenRemoteFiles(*chosen, QVMultiTitleViewManage::sharedInstance()->doclistView());
}

// Media and documents share the map, so a media file can clash with a document of the same file
// name.
QString checkLiveodItemUploadPath(const QString& path, bool* sameName) { return checkDocumentUploadPath(path, sameName); }

// Two names are in play: for "clip.mov" the map is keyed by the full name, while the engine and
// YWLodManager get the title "clip". Undoing a refusal has to use the right one for each.
bool LodOpenRemoteFromPath(const QString& path) {
  if (!existingFile(path)) return false;
  const QString name = lastComponent(path);
  bool sameName = false;
  const QString upload = checkLiveodItemUploadPath(path, &sameName);
  if (sameName) popover(kSameName);
  if (upload.isEmpty()) return false;
  const QString title = titleOfName(name);
  if (title.isEmpty()) return false;
  // Asked before the engine is: it may announce the item from inside the call.
  YWLodManager::sharedInstance()->openWhenAdded(title);
  const bool ok = QVMeetingManager::sharedMeetingManager()->LodAdd(title.toStdString(), upload.toStdString());
  if (!ok) {
    // The engine takes every existing file of the user's while the meeting has media files.
    YWLodManager::sharedInstance()->forgetOpenWhenAdded(title);
    QVMeetingCenter::sharedInstance()->selectDocumentNameMap().remove(name);
    popover(kNoMediaFiles);
  }
  return ok;
}

void LodOpenRemoteFile(const QString& folder, bool multiSelect) {
  // Checked before the panel opens, because LodOpenRemoteFromPath() does not look at the role.
  if (!mayShare()) {
    popover(kNoRights);
    return;
  }
  const std::optional<QStringList> chosen = choose(folder, multiSelect, mediaFileTypes());
  if (!chosen) return;
  // Results are ignored, so one refused file does not stop those after it.
  for (const QString& path : *chosen) LodOpenRemoteFromPath(path);
}

// The tag picks the action: 1 a whiteboard with the default name, 2 documents, 3 media, the last
// two with multiple selection. Other values do nothing.
void imageButtonStateButtonPress(int64_t tagValue) {
  if (tagValue == 1) DocNewWhiteboard(QString(), false);
  if (tagValue == 2) DocOpenRemoteFile(QString(), true);
  if (tagValue == 3) LodOpenRemoteFile(QString(), true);
}

}  // namespace multi_media_local_files
