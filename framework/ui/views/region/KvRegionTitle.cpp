/*
 * Turns a title template into text by scanning for names in angle brackets and asking a lookup for
 * each. Build's lookup knows bo, boid and the fields; for boid it runs the same scan over the
 * identifier with a lookup limited to fields, so nesting stops at one level.
 */
#include "framework/ui/views/region/KvRegionTitle.h"

#include <optional>

namespace {

const QString* fieldValue(const KvRegionTitle::FieldValues& fields, QStringView name) {
  for (const auto& f : fields)
    if (f.first == name) return &f.second;
  return nullptr;
}

// One pass: each "<name>" that `lookup` knows is replaced; the rest is copied.
template <class Lookup>
QString expand(const QString& text, Lookup&& lookup) {
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    const qsizetype open = text.indexOf(QLatin1Char('<'), i);
    if (open < 0) break;
    const qsizetype close = text.indexOf(QLatin1Char('>'), open + 1);
    if (close < 0) break;
    // A '<' inside the token starts the next candidate.
    const qsizetype inner = text.indexOf(QLatin1Char('<'), open + 1);
    // In "a < b <bo>" the text "a < b " is copied as it is and the scan resumes at the second '<',
    // so <bo> is still replaced.
    if (inner >= 0 && inner < close) {
      out += QStringView(text).mid(i, inner - i);
      i = inner;
      continue;
    }
    out += QStringView(text).mid(i, open - i);
    const QStringView name = QStringView(text).mid(open + 1, close - open - 1);
    if (const std::optional<QString> value = lookup(name)) out += *value;
    else out += QStringView(text).mid(open, close - open + 1);
    i = close + 1;
  }
  // Copies what the loop left: the tail after the last complete token, or the whole text if it has
  // none.
  out += QStringView(text).mid(i);
  return out;
}

}  // namespace

namespace KvRegionTitle {

QString Template(const QString& title, bool inserting) {
  return inserting ? QStringLiteral("Nowy obiekt: <bo>") : title;
}

QString Build(const QString& titleTemplate, const QString& businessObjectName, const QString& businessObjectIdentifier,
              const FieldValues& fields) {
  const auto field = [&](QStringView name) -> std::optional<QString> {
    if (const QString* v = fieldValue(fields, name)) return *v;
    return std::nullopt;
  };
  return expand(titleTemplate, [&](QStringView name) -> std::optional<QString> {
    // These two names win over fields of the same name, which only the identifier can then reach.
    if (name == QLatin1String("bo")) return businessObjectName;
    if (name == QLatin1String("boid")) return expand(businessObjectIdentifier, field);
    return field(name);
  });
}

}  // namespace KvRegionTitle
