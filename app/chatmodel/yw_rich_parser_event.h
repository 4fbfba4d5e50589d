// YWRichParserEvent: the chat's emotion table (36 emotions, in the fixed picker order, from the
// "emotion.bundle" resource) and the reader of received chat mark-up: its runs (text, line
// breaks, emotion picture file names) and its style list. The one instance is made on first use
// and its tables are only read afterwards, so the parse may run on any thread at once; each
// parse builds and frees its own document. Received mark-up never loads anything: an IMG src is
// only looked up in the table. It sits below the meeting layer, whose coordinator parses each
// received message with it, and the chat panel, which parses its own (scripts/layers.txt).
#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>

class YWRichParserEvent {
 public:
  // Mark-up longer than this (in UTF-8) is not parsed; at most kMaxRuns runs come out of one.
  static constexpr qsizetype kMaxMarkupBytes = 64 * 1024;
  static constexpr int kMaxRuns = 1024;
  static const QStringList& emotionNames();  // the 36 names in picker order

  static YWRichParserEvent* sharedInstance();
  YWRichParserEvent();  // loads the table (initAllVariable); tests make their own

  void initAllVariable();
  const QVariantMap& emojiPaths() const { return emoji_paths_; }    // name -> IMG src
  const QVariantMap& emojiImages() const { return emoji_images_; }  // name -> picture file
  const QVariantList& emojiArray() const { return emoji_array_; }   // {name: picture file} x 36
  // The emotion bundle's folder ("" when it is missing).
  const QString& bundlePath() const { return bundle_path_; }

  QVariantList getChatParserRichText(const QString& markup) const;
  // The style list: the SPAN elements' style values, in the order written.
  static QVariantList getChatContentStyle(const QString& markup);
  // The run list without decoding the text nodes' HTML text ("&lt;" stays).
  QVariantList parseRuns(const QString& markup, bool decode) const;

  // Whether the name is an emotion picture file in the bundle (listed extension, exact case).
  static bool isImage(const QString& name);
  bool isImageFile(const QString& name) const;
  // The emotion name whose picture file this is, or "".
  QString emotionNameForImage(const QString& file) const;
  QString imagePath(const QString& file) const;  // "" when there is no such picture

  static uint64_t timeNowValue();
  // Milliseconds from one tick to another (nanosecond ticks).
  static uint64_t timeStepValue(uint64_t from, uint64_t to);

 private:
  QString emotionForSrc(const QString& img_html) const;
  QString bundle_path_;
  QVariantMap emoji_paths_;
  QVariantMap emoji_images_;
  QVariantList emoji_array_;
  QSet<QString> bundle_files_;
  QHash<QString, QString> name_for_path_;
  QHash<QString, QString> name_for_image_;
};
