/*
 * Builds an XML document front to back in one byte buffer, leaving a start tag unclosed until it
 * is known whether content follows. StartElement and Text close a pending tag, while EndElement
 * turns it into an empty element. The stack of open names supplies the end tags, and Finish closes
 * what is left and hands the buffer over, so a writer makes one document. Attributes have to be
 * added before the element gets text or a child.
 */
#include "framework/core/xml/KvXmlWriter.h"

namespace {
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr int kVersionPos = 17;  // the "0" of "1.0"
}  // namespace

KvXmlWriter::KvXmlWriter(KvXmlChars chars) : chars_(chars) {
  out_.reserve(4096);
  out_.append(kDeclaration);
}

void KvXmlWriter::StartElement(const QByteArray& name) {
  closeStartTag();
  out_.append('<');
  out_.append(name);
  open_.push_back(name);
  startTagOpen_ = true;
}

void KvXmlWriter::Attribute(QByteArrayView name, QStringView value) {
  out_.append(' ');
  out_.append(name);
  out_.append("=\"");
  escaped(value, true);
  out_.append('"');
}

void KvXmlWriter::Text(QStringView text) {
  // Empty text leaves the tag pending, so the element can still end in its short form.
  if (text.isEmpty()) return;
  closeStartTag();
  escaped(text, false);
}

// Needs an open element: back and pop_back are undefined on an empty stack.
void KvXmlWriter::EndElement() {
  if (startTagOpen_) {
    out_.append("/>");
    startTagOpen_ = false;
  } else {
    out_.append("</");
    out_.append(open_.back());
    out_.append('>');
  }
  open_.pop_back();
}

QByteArray KvXmlWriter::Finish() {
  while (!open_.empty()) EndElement();
  // Patched at the end because the need shows only while text is escaped; both digits are one
  // byte, so nothing moves.
  if (needsXml11_) out_[kVersionPos] = '1';
  return std::move(out_);
}

void KvXmlWriter::closeStartTag() {
  if (startTagOpen_) {
    out_.append('>');
    startTagOpen_ = false;
  }
}

void KvXmlWriter::escaped(QStringView text, bool attribute) {
  qsizetype run = 0;
  // Appends text[run, upTo) as UTF-8 without a temporary.
  auto flush = [&](qsizetype upTo) {
    for (qsizetype i = run; i < upTo; ++i) {
      char32_t c = text[i].unicode();
      if (c < 0x80) {
        out_.append(static_cast<char>(c));
        continue;
      }
      // D83D DE00 joins to U+1F600 and leaves as F0 9F 98 80. Runs break only at escaped
      // characters, never inside a pair.
      if (QChar::isHighSurrogate(c) && i + 1 < upTo && text[i + 1].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
        ++i;
      } else if (QChar::isSurrogate(c)) {
        c = 0xFFFD;  // a lone surrogate has no UTF-8 form
      } else if ((c == 0xFFFE || c == 0xFFFF) && chars_ == KvXmlChars::Xml10) {
        c = 0xFFFD;  // not characters in XML 1.0
      }
      if (c < 0x800) {
        out_.append(static_cast<char>(0xC0 | (c >> 6)));
      } else if (c < 0x10000) {
        out_.append(static_cast<char>(0xE0 | (c >> 12)));
        out_.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      } else {
        out_.append(static_cast<char>(0xF0 | (c >> 18)));
        out_.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out_.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      }
      out_.append(static_cast<char>(0x80 | (c & 0x3F)));
    }
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // In attributes a parser would turn line breaks and tabs into spaces, so they become
    // references there.
    const char* rep = nullptr;
    char buf[16];
    if (c == u'<') rep = "&lt;";
    else if (c == u'>') rep = "&gt;";
    else if (c == u'&') rep = "&amp;";
    else if (c == u'"' && attribute) rep = "&quot;";
    else if (c == u'\r') rep = "&#13;";
    else if ((c == u'\n' || c == u'\t') && attribute) rep = c == u'\n' ? "&#10;" : "&#9;";
    else if (c < 0x20 && c != u'\n' && c != u'\t' && chars_ == KvXmlChars::Xml10) rep = "\xEF\xBF\xBD";  // U+FFFD
    else if ((c < 0x20 && c != u'\n' && c != u'\t') || (c >= 0x7F && c <= 0x9F)) {
      // 7F to 9F are legal in XML 1.0, so they do not raise the version.
      if (c < 0x20) needsXml11_ = true;
      qsnprintf(buf, sizeof buf, "&#%u;", static_cast<unsigned>(c));
      rep = buf;
    }
    if (!rep) continue;
    flush(i);
    out_.append(rep);
    run = i + 1;
  }
  flush(text.size());
}
