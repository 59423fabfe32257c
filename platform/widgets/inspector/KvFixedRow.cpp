/*
 * Runs a property grid row entirely from its spec: reading and writing go through the spec's
 * callbacks, and the editor kind decides how a value is shown and what is checked before it is
 * written. A missing callback is a valid state that turns the matching feature off.
 */
#include "platform/widgets/inspector/KvFixedRow.h"

#include "platform/base/KvError.h"

// Bits without a name are ignored, so with names A, B, C the value 5 gives "A, C" and the value 8
// gives "<brak>".
QString KvFixedRow::BitsText(const QStringList& names, qint64 bits) {
  QStringList on;
  for (int i = 0; i < names.size(); ++i)
    if (bits & (qint64(1) << i)) on << names[i];
  return on.isEmpty() ? QStringLiteral("<brak>") : on.join(QStringLiteral(", "));
}

QString KvFixedRow::DisplayText() const {
  if (spec_.category || !spec_.read) return {};
  const QVariant v = spec_.read();
  switch (spec_.kind) {
    case KvRowEditorKind::Check: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case KvRowEditorKind::CheckList: return BitsText(spec_.bitNames, v.toLongLong());
    case KvRowEditorKind::Spins: {
      QStringList parts;
      for (const QVariant& x : v.toList()) parts << QString::number(x.toInt());
      return parts.join(QStringLiteral("; "));
    }
    // Only the first line of a memo fits the row.
    case KvRowEditorKind::Memo: return v.toString().section(QLatin1Char('\n'), 0, 0);
    case KvRowEditorKind::Hosted: return {};
    default: return v.toString();
  }
}

KvRowEditorKind KvFixedRow::EditorKind() const {
  if (spec_.category) return KvRowEditorKind::None;
  // Hosted is tested before write, because a hosted editor is shown even when the spec has no
  // write callback.
  if (spec_.kind == KvRowEditorKind::Hosted) return spec_.kind;
  return spec_.write ? spec_.kind : KvRowEditorKind::None;
}

void KvFixedRow::SetEditValue(const QVariant& value) {
  if (!spec_.write) return;
  QVariant v = value;
  switch (spec_.kind) {
    case KvRowEditorKind::Spin: {
      const int n = v.toInt();
      // Both limits are allowed values. The throw comes before write, so a refused value leaves
      // the source unchanged.
      if (n < spec_.minimum || n > spec_.maximum)
        throw EKvConvertError(QStringLiteral("Wartość musi być z zakresu %1..%2").arg(spec_.minimum).arg(spec_.maximum));
      v = n;
      break;
    }
    case KvRowEditorKind::List:
      // Empty text passes, and so does any text when there is no values callback. The comparison
      // is case-sensitive, although Values() sorts without regard to case.
      if (!spec_.freeText && !v.toString().isEmpty() && spec_.values && !spec_.values().contains(v.toString()))
        throw EKvConvertError(QStringLiteral("Nieprawidłowa wartość właściwości"));
      break;
    default: break;
  }
  spec_.write(v);
}

QStringList KvFixedRow::Values() const {
  QStringList v = spec_.values ? spec_.values() : QStringList();
  if (spec_.sorted) v.sort(Qt::CaseInsensitive);
  return v;
}

void KvFixedRow::BuildSubRows(std::vector<std::unique_ptr<KvPropertyRow>>& rows) {
  // Each sub-row holds its own copy of the child spec.
  for (const KvFixedRowSpec& c : spec_.children) rows.push_back(std::make_unique<KvFixedRow>(c));
}
