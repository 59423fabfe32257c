/*
 * Checks words and suggests corrections through hunspell, recoding text on the way in and back on
 * the way out. A successful load has to come first: until then check accepts each word and suggest
 * returns an empty list. The encoding found by load steers both directions of the recoding.
 */
#include "platform/os/KvSpellDictionary.h"

#include <hunspell/hunspell.hxx>

#include <QtCore/QFile>

#include <iconv.h>

namespace {

// Converts between encodings with iconv; empty on failure.
QByteArray convert(const QByteArray& from, const QByteArray& to, const QByteArray& text) {
  // iconv_open takes the target encoding first, the reverse of this function's parameters.
  iconv_t cd = iconv_open(to.constData(), from.constData());
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  QByteArray in = text;
  // Room for growth: the two UTF-8 bytes of "ł" get 2 * 4 + 8 = 16 bytes.
  QByteArray out(text.size() * 4 + 8, '\0');
  char* inp = in.data();
  size_t inLeft = static_cast<size_t>(in.size());
  char* outp = out.data();
  size_t outLeft = static_cast<size_t>(out.size());
  const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return {};
  // outLeft is the unused tail: with 15 of 16 bytes left, one byte remains.
  out.truncate(out.size() - static_cast<qsizetype>(outLeft));
  return out;
}

}  // namespace

KvSpellDictionary::KvSpellDictionary() = default;
// Defined here because unique_ptr needs the complete Hunspell type to delete it, and the header
// only declares it.
KvSpellDictionary::~KvSpellDictionary() = default;

KvSpellDictionary& KvSpellDictionary::instance() {
  static KvSpellDictionary d;
  return d;
}

bool KvSpellDictionary::load(const QString& exeFolder, const QString& systemFolder) {
  // Dropped first, so a failed load leaves no dictionary rather than the former one.
  m_hunspell.reset();
  m_dicPath.clear();
  // Folders are joined as they are and must end in a slash.
  const QStringList bases{exeFolder + QStringLiteral("pl_PL/pl_PL"), systemFolder + QStringLiteral("pl_PL")};
  for (const QString& base : bases) {
    const QString dic = base + QStringLiteral(".dic"), aff = base + QStringLiteral(".aff");
    if (!QFile::exists(dic) || !QFile::exists(aff)) continue;
    // Hunspell takes the affix file first, then the word list.
    m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    m_encoding = QByteArray::fromStdString(m_hunspell->get_dict_encoding());
    if (m_encoding.isEmpty()) m_encoding = "UTF-8";
    m_dicPath = dic;
    return true;
  }
  return false;
}

QByteArray KvSpellDictionary::encode(const QString& text) const {
  if (m_encoding.compare("UTF-8", Qt::CaseInsensitive) == 0) return text.toUtf8();
  return convert("UTF-8", m_encoding, text.toUtf8());
}

QString KvSpellDictionary::decode(const std::string& text) const {
  const QByteArray bytes = QByteArray::fromStdString(text);
  if (m_encoding.compare("UTF-8", Qt::CaseInsensitive) == 0) return QString::fromUtf8(bytes);
  return QString::fromUtf8(convert(m_encoding, "UTF-8", bytes));
}

bool KvSpellDictionary::check(const QString& word) const {
  if (!m_hunspell) return true;
  const QByteArray w = encode(word);
  if (w.isEmpty() && !word.isEmpty()) return false;  // not writable in the dictionary's encoding
  return m_hunspell->spell(w.toStdString());
}

QStringList KvSpellDictionary::suggest(const QString& word) const {
  QStringList r;
  if (!m_hunspell) return r;
  for (const std::string& s : m_hunspell->suggest(encode(word).toStdString())) r << decode(s);
  return r;
}
