/*
 * Implements a property row whose behaviour comes from its definition: def_ supplies the kind, the
 * limits and the read, write and values callbacks, and the methods here turn them into text,
 * checks and sub rows.
 */
#include "platform/widgets/propertygrid/KvFixedRow.h"

#include "platform/base/KvError.h"

QString KvFixedRow::BitsText(const QStringList& names, qint64 bits) {
  QStringList on;
  for (int i = 0; i < names.size(); ++i)
    if (bits & (qint64(1) << i)) on << names[i];
  return on.isEmpty() ? QStringLiteral("<brak>") : on.join(QStringLiteral(", "));
}

QString KvFixedRow::DisplayText() const {
  if (def_.category || !def_.read) return {};
  const QVariant v = def_.read();
  switch (def_.kind) {
    case KvRowEditorKind::Check: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case KvRowEditorKind::CheckList: return BitsText(def_.bitNames, v.toLongLong());
    case KvRowEditorKind::Spins: {
      QStringList parts;
      for (const QVariant& x : v.toList()) parts << QString::number(x.toInt());
      return parts.join(QStringLiteral("; "));
    }
    case KvRowEditorKind::Memo: return v.toString().section(QLatin1Char('\n'), 0, 0);
    case KvRowEditorKind::Hosted: return {};
    default: return v.toString();
  }
}

KvRowEditorKind KvFixedRow::EditorKind() const {
  if (def_.category) return KvRowEditorKind::None;
  // Hosted is tested before write, so such a row keeps its editor even without a write callback;
  // other kinds then become read-only.
  if (def_.kind == KvRowEditorKind::Hosted) return def_.kind;
  return def_.write ? def_.kind : KvRowEditorKind::None;
}

// Checks throw before write is called, so a rejected value changes nothing.
void KvFixedRow::SetEditValue(const QVariant& value) {
  if (!def_.write) return;
  QVariant v = value;
  switch (def_.kind) {
    case KvRowEditorKind::Spin: {
      const int n = v.toInt();
      if (n < def_.minimum || n > def_.maximum)
        throw EKvConvertError(QStringLiteral("Wartość musi być z zakresu %1..%2").arg(def_.minimum).arg(def_.maximum));
      v = n;
      break;
    }
    case KvRowEditorKind::List:
      // An empty text passes, as does any text when there is no values callback.
      if (!def_.freeText && !v.toString().isEmpty() && def_.values && !def_.values().contains(v.toString()))
        throw EKvConvertError(QStringLiteral("Nieprawidłowa wartość właściwości"));
      break;
    default: break;
  }
  def_.write(v);
}

QStringList KvFixedRow::Values() const {
  QStringList v = def_.values ? def_.values() : QStringList();
  if (def_.sorted) v.sort(Qt::CaseInsensitive);
  return v;
}

void KvFixedRow::BuildSubRows(std::vector<std::unique_ptr<KvPropertyRow>>& rows) {
  for (const KvFixedRowDef& c : def_.children) rows.push_back(std::make_unique<KvFixedRow>(c));
}
