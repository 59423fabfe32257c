/*
 * Converts between the bytes of single-byte code pages and UTF-16 characters. Each page is filled
 * from iconv when first asked for, then kept and shared by later callers under a mutex. ofCharset
 * turns an RTF charset number into a page number for of(); its 0 leaves the choice to the caller.
 */
#include "platform/widgets/richtext/KvCodePage.h"

#include <iconv.h>

#include <map>
#include <memory>
#include <mutex>

KvCodePage::KvCodePage(int number) : number_(number) {
  for (int b = 0; b < 256; ++b) table_[b] = QChar(b);  // Latin-1 where iconv knows no character
  const QByteArray name = "CP" + QByteArray::number(number);
  iconv_t cd = iconv_open("UTF-16LE", name.constData());
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  for (int b = 0x80; b < 256; ++b) {
    char in = static_cast<char>(b);
    char out[4];
    char* pin = &in;
    char* pout = out;
    size_t inLeft = 1, outLeft = sizeof out;
    // Drops any state a failed byte left behind, so each byte converts on its own.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Of 4 output bytes exactly 2 must remain, which means one UTF-16 unit and not a pair.
    if (iconv(cd, &pin, &inLeft, &pout, &outLeft) != static_cast<size_t>(-1) && outLeft == 2)
      table_[b] = QChar(static_cast<char16_t>(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8)));
  }
  iconv_close(cd);
  // Runs downwards because insert replaces: when two bytes share a character, the lower byte wins.
  for (int b = 0xFF; b >= 0x80; --b) bytes_.insert(table_[b].unicode(), static_cast<unsigned char>(b));
}

const KvCodePage& KvCodePage::of(int codePage) {
  static std::mutex mutex;
  // The unique_ptr keeps each page at a fixed address, so references handed out survive later
  // insertions.
  static std::map<int, std::unique_ptr<KvCodePage>> pages;
  std::lock_guard<std::mutex> lock(mutex);
  if (codePage <= 0) codePage = 1252;
  auto it = pages.find(codePage);
  if (it == pages.end()) it = pages.emplace(codePage, std::unique_ptr<KvCodePage>(new KvCodePage(codePage))).first;
  return *it->second;
}

int KvCodePage::ofCharset(int charset) {
  switch (charset) {
    case 0: return 1252;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
  }
}

bool KvCodePage::fromUnicode(QChar c, unsigned char& byte) const {
  if (c.unicode() < 0x80) {
    byte = static_cast<unsigned char>(c.unicode());
    return true;
  }
  const auto it = bytes_.constFind(c.unicode());
  if (it == bytes_.constEnd()) return false;
  byte = *it;
  return true;
}
