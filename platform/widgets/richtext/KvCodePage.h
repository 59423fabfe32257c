#pragma once
// Single-byte Windows code pages (1250, 1251, 1252 ...) as tables built
// once from iconv: a byte to its character and back.

#include <QtCore/QChar>
#include <QtCore/QHash>

class KvCodePage {
 public:
  // The table of the code page (1252 for one iconv does not know).
  static const KvCodePage& of(int codePage);
  // Windows code page of an RTF \fcharset (0 for "the document's").
  static int ofCharset(int charset);

  int number() const { return number_; }
  QChar toUnicode(unsigned char byte) const { return table_[byte]; }
  // The byte for the character; false when the code page lacks it.
  bool fromUnicode(QChar c, unsigned char& byte) const;

 private:
  explicit KvCodePage(int number);
  int number_;
  QChar table_[256];
  QHash<char16_t, unsigned char> bytes_;
};
