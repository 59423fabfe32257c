/*
 * Parses XML by recursive descent over a byte range: document() skips the prolog, element() reads
 * one tag with its content and calls itself for children, and the helpers all advance the single
 * cursor p_. The input is not copied, so it must stay alive during the parse, while the resulting
 * tree holds its own strings. Every syntax error throws through fail(), so no partial tree is
 * returned.
 */
#include "framework/core/xml/KvXmlElement.h"

#include "platform/base/meta/KvMetaErrors.h"

#include <cstring>

namespace {

// Bounds the recursion of element(). The root has depth 0, so 513 nested levels pass and the next
// one fails.
constexpr int kMaxDepth = 512;

class Parser {
 public:
  explicit Parser(QByteArrayView data) : p_(data.data()), end_(data.data() + data.size()), begin_(data.data()) {}

  KvXmlElement document() {
    // Skips a UTF-8 byte order mark, which would otherwise be taken for text before the root.
    if (end_ - p_ >= 3 && static_cast<unsigned char>(p_[0]) == 0xEF && static_cast<unsigned char>(p_[1]) == 0xBB &&
        static_cast<unsigned char>(p_[2]) == 0xBF)
      p_ += 3;
    skipMisc(true);
    if (p_ >= end_ || *p_ != '<') fail("brak elementu głównego");
    KvXmlElement root;
    element(root, 0);
    // Only white space, comments and processing instructions may follow the root; a document type
    // is accepted only before it.
    skipMisc(false);
    if (p_ < end_) fail("treść za elementem głównym");
    return root;
  }

 private:
  [[noreturn]] void fail(const char* what) const {
    int line = 1;
    for (const char* c = begin_; c < p_ && c < end_; ++c)
      if (*c == '\n') ++line;
    throw EKvError(QStringLiteral("Błąd w dokumencie XML (wiersz %1): %2").arg(line).arg(QString::fromUtf8(what)));
  }

  bool startsWith(const char* s) const {
    // Compares through its own pointer, so a failed match consumes nothing.
    const char* q = p_;
    for (; *s; ++s, ++q)
      if (q >= end_ || *q != *s) return false;
    return true;
  }

  void skipTo(const char* terminator) {
    const size_t n = strlen(terminator);
    while (p_ < end_) {
      if (static_cast<size_t>(end_ - p_) >= n && memcmp(p_, terminator, n) == 0) {
        p_ += n;
        return;
      }
      ++p_;
    }
    fail("niedokończona konstrukcja");
  }

  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  void skipSpace() {
    while (p_ < end_ && isSpace(*p_)) ++p_;
  }

  // Declaration, processing instructions, comments, document type; before
  // and after the root element.
  void skipMisc(bool prolog) {
    for (;;) {
      skipSpace();
      if (startsWith("<?")) {
        skipTo("?>");
      } else if (startsWith("<!--")) {
        skipTo("-->");
      } else if (prolog && startsWith("<!DOCTYPE")) {
        // A '>' inside the square brackets does not end the declaration: in <!DOCTYPE a [<!ENTITY
        // b "c">]> the first one is passed at depth 1 and the last ends it at depth 0. Declared
        // entities are not stored, so using &b; later fails as unknown.
        int depth = 0;
        for (; p_ < end_; ++p_) {
          if (*p_ == '[') ++depth;
          else if (*p_ == ']') --depth;
          else if (*p_ == '>' && depth <= 0) break;
        }
        if (p_ >= end_) fail("niedokończona deklaracja typu dokumentu");
        ++p_;
      } else {
        return;
      }
    }
  }

  QString name() {
    const char* s = p_;
    while (p_ < end_ && !isSpace(*p_) && *p_ != '/' && *p_ != '>' && *p_ != '=' && *p_ != '<') ++p_;
    if (p_ == s) fail("brak nazwy");
    return QString::fromUtf8(s, p_ - s);
  }

  // Appends the character of a reference at p_ ('&').
  void reference(QString& out) {
    // The length limit stops a stray '&' from scanning the rest of the document for a semicolon.
    const char* s = ++p_;
    while (p_ < end_ && *p_ != ';' && p_ - s < 12) ++p_;
    if (p_ >= end_ || *p_ != ';') fail("nieprawidłowe odwołanie do znaku");
    const QByteArrayView ref(s, p_ - s);
    ++p_;
    if (ref == "lt") out += QLatin1Char('<');
    else if (ref == "gt") out += QLatin1Char('>');
    else if (ref == "amp") out += QLatin1Char('&');
    else if (ref == "quot") out += QLatin1Char('"');
    else if (ref == "apos") out += QLatin1Char('\'');
    else if (ref.size() > 1 && ref[0] == '#') {
      bool ok = false;
      const bool hex = ref[1] == 'x' || ref[1] == 'X';
      const qsizetype skip = hex ? 2 : 1;
      // For &#x41; ref is "#x41", skip is 2 and "41" in base 16 gives 65, the letter A.
      const uint code = QByteArray(ref.data() + skip, ref.size() - skip).toUInt(&ok, hex ? 16 : 10);
      // Control characters are accepted (the writer keeps them this way);
      // surrogates and values beyond Unicode are not.
      if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) fail("nieprawidłowe odwołanie do znaku");
      const char32_t c = code;
      // Going through UCS-4 yields a surrogate pair for codes above 0xFFFF.
      out += QString::fromUcs4(&c, 1);
    } else {
      fail("nieznana encja");
    }
  }

  // Character data up to the next '<'; CR LF and CR become LF.
  void characters(QString& out) {
    while (p_ < end_ && *p_ != '<') {
      // Plain runs are copied whole. They break only at ASCII bytes, so a multi-byte UTF-8
      // character is not split between two conversions.
      const char* s = p_;
      while (p_ < end_ && *p_ != '<' && *p_ != '&' && *p_ != '\r') ++p_;
      if (p_ > s) out += QString::fromUtf8(s, p_ - s);
      if (p_ >= end_) break;
      if (*p_ == '&') {
        reference(out);
      } else if (*p_ == '\r') {
        out += QLatin1Char('\n');
        ++p_;
        if (p_ < end_ && *p_ == '\n') ++p_;
      }
    }
  }

  QString attributeValue() {
    if (p_ >= end_ || (*p_ != '"' && *p_ != '\'')) fail("brak cudzysłowu wartości atrybutu");
    const char quote = *p_++;
    QString out;
    while (p_ < end_ && *p_ != quote) {
      const char* s = p_;
      while (p_ < end_ && *p_ != quote && *p_ != '&' && *p_ != '<' && !isSpace(*p_)) ++p_;
      if (p_ > s) out += QString::fromUtf8(s, p_ - s);
      if (p_ >= end_) break;
      if (*p_ == '&') {
        reference(out);
      } else if (*p_ == '<') {
        fail("znak < w wartości atrybutu");
      } else if (isSpace(*p_)) {
        // Each literal white space character becomes one space, with CR LF counting as one: CR LF
        // TAB gives two spaces. A reference such as &#10; bypasses this and keeps its line feed.
        if (*p_ == '\r' && p_ + 1 < end_ && p_[1] == '\n') ++p_;
        out += QLatin1Char(' ');
        ++p_;
      }
    }
    if (p_ >= end_) fail("niedokończona wartość atrybutu");
    ++p_;
    return out;
  }

  void element(KvXmlElement& e, int depth) {
    if (depth > kMaxDepth) fail("zbyt głębokie zagnieżdżenie");
    ++p_;  // '<'
    e.name = name();
    for (;;) {
      skipSpace();
      if (p_ >= end_) fail("niedokończony znacznik");
      if (*p_ == '/') {
        if (p_ + 1 >= end_ || p_[1] != '>') fail("nieprawidłowy znacznik");
        p_ += 2;
        return;
      }
      if (*p_ == '>') {
        ++p_;
        break;
      }
      QString an = name();
      skipSpace();
      if (p_ >= end_ || *p_ != '=') fail("brak znaku = po nazwie atrybutu");
      ++p_;
      skipSpace();
      e.attributes.emplace_back(std::move(an), attributeValue());
    }
    for (;;) {
      // Text around children collects in one string: <a>x<b/>y</a> gives the text "xy" and one
      // child, so its position relative to the child is lost.
      characters(e.text);
      if (p_ >= end_) fail("niezamknięty element");
      if (startsWith("</")) {
        p_ += 2;
        const QString closing = name();
        if (closing != e.name) fail("znacznik zamykający nie pasuje do otwierającego");
        skipSpace();
        if (p_ >= end_ || *p_ != '>') fail("nieprawidłowy znacznik zamykający");
        ++p_;
        return;
      }
      if (startsWith("<!--")) {
        skipTo("-->");
      } else if (startsWith("<![CDATA[")) {
        p_ += 9;
        const char* s = p_;
        skipTo("]]>");
        // skipTo has moved past the terminator, so its three bytes are taken off again. References
        // are not expanded here.
        QString raw = QString::fromUtf8(s, p_ - 3 - s);
        // Pairs go first; replacing single CRs first would turn CR LF into two line feeds.
        raw.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        raw.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        e.text += raw;
      } else if (startsWith("<?")) {
        skipTo("?>");
      } else {
        e.children.emplace_back();
        // The reference to the new child stays valid because the recursion grows only the child's
        // own vectors, not this one.
        element(e.children.back(), depth + 1);
      }
    }
  }

  const char* p_;
  const char* end_;
  const char* begin_;
};

}  // namespace

KvXmlElement KvXmlParse(QByteArrayView utf8) { return Parser(utf8).document(); }
