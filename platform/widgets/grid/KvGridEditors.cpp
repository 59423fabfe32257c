/*
 * Creates the editors for cells whose column names no kind, and moves values in and out of cell
 * editors of either sort. The field's type picks the widget; the set and get functions later
 * recognise it by its class alone, so a widget type added to the first function needs a branch in
 * both others. The last function decides whether a cell is drawn by a painter or as text.
 */
#include "platform/widgets/grid/KvGridEditors.h"

#include "platform/base/KvFormat.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/editors/KvOtherEditProperties.h"
#include "platform/widgets/editors/TcxCustomEdit.h"
#include "platform/widgets/grid/KvGridColumn.h"
#include "platform/widgets/grid/KvGridEditorKindProperties.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTimeEdit>

QWidget* kvCreateDefaultEditor(QWidget* parent, const KvField* field) {
  // Without a field the cell gets a plain line edit, with no mask, length limit or validator.
  const TFieldType t = field ? field->dataType() : ftString;
  switch (t) {
    case ftBoolean: {
      auto* c = new QCheckBox(parent);
      c->setAutoFillBackground(true);
      return c;
    }
    case ftDate: {
      auto* d = new QDateEdit(parent);
      d->setCalendarPopup(true);
      d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
      return d;
    }
    case ftTime: {
      auto* d = new QTimeEdit(parent);
      d->setDisplayFormat(QStringLiteral("HH:mm:ss"));
      return d;
    }
    case ftDateTime:
    case ftTimeStamp: {
      auto* d = new QDateTimeEdit(parent);
      d->setCalendarPopup(true);
      d->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      return d;
    }
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo: return new QPlainTextEdit(parent);
    default: break;
  }
  auto* e = new QLineEdit(parent);
  e->setFrame(false);
  if (field) {
    if (!field->editMask().isEmpty()) e->setInputMask(field->editMask());
    // A size of zero sets no limit here, so the line edit keeps Qt's default maximum length.
    if ((t == ftString || t == ftWideString || t == ftFixedChar || t == ftFixedWideChar) && field->size() > 0)
      e->setMaxLength(field->size());
    if (t == ftBCD || t == ftFMTBcd || t == ftCurrency || t == ftFloat || t == ftExtended || t == ftSingle) {
      // Decimals stay text until the field converts them, so no digit is lost.
      const QString sep = QRegularExpression::escape(QString(kvFormatSettings().decimalSeparator));
      // The size of a BCD field is its number of decimals. With size 2 and a comma as separator
      // the pattern is -?\d*(?:[.,]\d{0,2})?, which takes "-12,50" and "12.5" but refuses "1,234".
      // Other types, or size 0, get * and so any number of decimals. The point is accepted
      // whatever the separator.
      const QString digits = (t == ftBCD || t == ftFMTBcd) && field->size() > 0 ? QStringLiteral("{0,%1}").arg(field->size()) : QStringLiteral("*");
      e->setValidator(new QRegularExpressionValidator(
          QRegularExpression(QStringLiteral("-?\\d*(?:[.%1]\\d%2)?").arg(sep, digits)), e));
    } else if (t == ftInteger || t == ftSmallint || t == ftLargeint || t == ftWord || t == ftAutoInc || t == ftShortint ||
               t == ftByte || t == ftLongWord) {
      // Empty text matches as well, so the cell's content can be deleted.
      e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*")), e));
    }
  }
  return e;
}

void kvSetEditorValue(QWidget* editor, const QVariant& value, const QString& editText) {
  // Null and invalid values are treated alike in every branch that uses the value. The text
  // widgets take editText instead, so the caller must pass the matching text along with the value.
  const bool null = kvIsNull(value) || !value.isValid();
  if (auto* k = qobject_cast<TcxCustomEdit*>(editor)) {
    k->SetEditValue(null ? kvNull() : value);
  } else if (auto* c = qobject_cast<QCheckBox*>(editor)) {
    c->setChecked(!null && kvVarToBool(value));
  } else if (auto* d = qobject_cast<QDateTimeEdit*>(editor)) {
    // QTimeEdit and QDateEdit derive from QDateTimeEdit and share this branch, so the narrower
    // types are tested first. These widgets cannot be empty: a null starts as 00:00, today's date
    // or the current date and time.
    if (qobject_cast<QTimeEdit*>(editor)) d->setTime(null ? QTime(0, 0) : value.toTime());
    else if (qobject_cast<QDateEdit*>(editor)) d->setDate(null ? QDate::currentDate() : value.toDate());
    else d->setDateTime(null ? QDateTime::currentDateTime() : value.toDateTime());
  } else if (auto* m = qobject_cast<QPlainTextEdit*>(editor)) {
    m->setPlainText(editText);
  } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
    e->setText(editText);
  }
}

QVariant kvEditorValue(QWidget* editor) {
  if (auto* k = qobject_cast<TcxCustomEdit*>(editor)) {
    // Text typed into a lookup in pick mode becomes its value only now.
    k->CommitPendingInput();
    return k->EditValue();
  }
  if (auto* c = qobject_cast<QCheckBox*>(editor)) return c->isChecked();
  // Tested before the QDateTimeEdit branch, which would also match and return a full date and time
  // for a time or date cell.
  if (qobject_cast<QTimeEdit*>(editor)) return qobject_cast<QDateTimeEdit*>(editor)->time();
  if (qobject_cast<QDateEdit*>(editor)) return qobject_cast<QDateTimeEdit*>(editor)->date();
  if (auto* d = qobject_cast<QDateTimeEdit*>(editor)) return d->dateTime();
  if (auto* m = qobject_cast<QPlainTextEdit*>(editor)) return m->toPlainText();
  if (auto* e = qobject_cast<QLineEdit*>(editor)) return e->text();
  // A null pointer or a widget of another class gives an invalid variant.
  return {};
}

const KvGridEditProperties* kvCellPainter(const KvGridColumn* column) {
  // A column's own properties decide alone: a boolean column whose properties do not paint gets
  // nullptr and is drawn as text, not as a check box. The check box below serves only columns
  // without properties.
  if (column->properties) return column->properties->paintsValue() ? column->properties.get() : nullptr;
  if (!column->field || column->field->dataType() != ftBoolean) return nullptr;
  // Boolean cells look like the check box that edits them; one painter serves every grid.
  static const KvGridEditorKindProperties* check = new KvGridEditorKindProperties(new TcxCheckBoxProperties);
  return check;
}
