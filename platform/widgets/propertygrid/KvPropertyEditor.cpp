/*
 * Presents one property of one or several inspected objects as a grid row: reads go through the
 * getter and TextOf, while edits go through ValueOf and SetVariant to the objects still alive.
 * Initialize has to come first, because the other methods branch on info_ and walk objects_.
 * MakeEditors builds the rows for a group of objects, and GetProperties calls it again on their
 * object values, so the tree grows one level per unfolding. builtFor_ records which object values
 * the sub-rows belong to, which lets SubRowsStale notice a replacement. Text or values that cannot
 * be taken end in an exception.
 */
#include "platform/widgets/propertygrid/KvPropertyEditor.h"

#include "platform/base/KvColor.h"
#include "platform/base/KvError.h"
#include "platform/base/KvFormat.h"
#include "platform/widgets/dialogs/KvModalRun.h"
#include "platform/widgets/propertygrid/KvPropertyEditorRegistry.h"

#include <QtGui/QIcon>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

KvPropertyRow::~KvPropertyRow() = default;
QList<QIcon> KvPropertyRow::ValueImages() const { return {}; }

namespace {

// Marked noreturn so that ValueOf can end a branch with this call instead of a return value.
[[noreturn]] void invalidValue() { throw EKvConvertError(QStringLiteral("Nieprawidłowa wartość właściwości")); }

// Dates share the Float kind with plain numbers, so only the type name tells them apart.
bool isDateType(const KvPropInfo& info) {
  return info.kind == KvPropKind::Float &&
         (info.typeName == QLatin1String("TDateTime") || info.typeName == QLatin1String("TDate"));
}

}  // namespace

KvPropertyEditor::KvPropertyEditor() = default;
KvPropertyEditor::~KvPropertyEditor() = default;

void KvPropertyEditor::Initialize(const QList<QObject*>& objects, const KvPropInfo& info, const QString& ownerType) {
  objects_.clear();
  // QPointer turns null when its object is destroyed, but the slot stays: PropCount and the
  // indexes do not shift.
  for (QObject* o : objects) objects_ << QPointer<QObject>(o);
  info_ = info;
  ownerType_ = ownerType;
}

QObject* KvPropertyEditor::GetComponent(int index) const {
  return index >= 0 && index < objects_.size() ? objects_[index].data() : nullptr;
}

bool KvPropertyEditor::AllComponentsAlive() const {
  // all_of is true for an empty list, so an editor without objects has to be ruled out first.
  if (objects_.isEmpty()) return false;
  return std::all_of(objects_.begin(), objects_.end(), [](const QPointer<QObject>& o) { return !o.isNull(); });
}

KvPropertyAttributes KvPropertyEditor::GetAttributes() const {
  KvPropertyAttributes a = paMultiSelect;
  switch (info_.kind) {
    case KvPropKind::Enumeration:
      a |= paValueList | paSortList;
      break;
    case KvPropKind::Set:
      a |= paSubProperties;
      break;
    default: break;
  }
  // Only ordinal values can be compared with the stored defaultOrdinal, so other kinds are not
  // offered a revert.
  if (info_.hasDefault && info_.isOrdinal()) a |= paRevertable;
  return a;
}

// ValueOf is the counterpart. GetValue also compares objects by this text, so two values with the
// same text count as equal.
QString KvPropertyEditor::TextOf(const QVariant& v) const {
  switch (info_.kind) {
    case KvPropKind::Enumeration:
      // Booleans come under the Enumeration kind but have no enumerator to look a key up in, so
      // they are handled before it is used.
      if (v.metaType().id() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
      // valueToKey gives null for a number that is not a key, which ends up as an empty text.
      return QString::fromLatin1(info_.property.enumerator().valueToKey(int(KvMetaInfo::OrdinalOf(info_, v))));
    case KvPropKind::Set: return KvMetaInfo::SetToText(info_.property.enumerator(), KvMetaInfo::OrdinalOf(info_, v));
    case KvPropKind::Integer:
    case KvPropKind::Int64: {
      const qint64 n = KvMetaInfo::OrdinalOf(info_, v);
      if (info_.typeName == QLatin1String("TColor")) return kvColorToString(TColor(n));
      if (auto* m = KvMetaInfo::IdentMap(info_.typeName))
        if (auto ident = m->toIdent(n)) return *ident;
      // Reached when the type has no identifier map or the map has no name for this number.
      return QString::number(n);
    }
    case KvPropKind::Char:
    case KvPropKind::WChar: {
      const qint64 n = KvMetaInfo::OrdinalOf(info_, v);
      // Code 0 and empty text stand for each other here and in ValueOf, so an empty character
      // survives an edit.
      return n == 0 ? QString() : QString(QChar(char16_t(n)));
    }
    case KvPropKind::Float:
      // A zero date is shown as blank, and ValueOf turns blank text back into 0.0.
      if (isDateType(info_)) return v.toDouble() == 0 ? QString() : kvDateTimeToStr(v.toDouble());
      return kvFloatToStr(v.toDouble());
    case KvPropKind::String:
    case KvPropKind::Variant: return v.isNull() ? QString() : v.toString();
    case KvPropKind::StringList: return QStringLiteral("(TStrings)");
    case KvPropKind::Class: {
      QObject* o = v.value<QObject*>();
      return o ? QStringLiteral("(%1)").arg(QLatin1String(o->metaObject()->className())) : QString();
    }
    case KvPropKind::Unknown: break;
  }
  return {};
}

// Either returns a value fit for the property or throws; it writes nothing itself, so SetValue
// rejects bad text before any object changes.
QVariant KvPropertyEditor::ValueOf(const QString& text) const {
  switch (info_.kind) {
    case KvPropKind::Enumeration: {
      if (info_.property.metaType().id() == QMetaType::Bool) {
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
        invalidValue();
      }
      bool ok = false;
      const QMetaEnum e = info_.property.enumerator();
      // The exact spelling is tried first, so keys that differ only in case stay distinguishable;
      // the loop below runs only when that fails.
      int v = e.keyToValue(text.trimmed().toLatin1().constData(), &ok);
      if (!ok) {
        // Identifiers are matched without regard to case, as typed.
        for (int i = 0; i < e.keyCount() && !ok; ++i)
          if (text.trimmed().compare(QLatin1String(e.key(i)), Qt::CaseInsensitive) == 0) v = e.value(i), ok = true;
      }
      if (!ok) invalidValue();
      return KvMetaInfo::VariantOfOrdinal(info_, v);
    }
    case KvPropKind::Set: {
      auto bits = KvMetaInfo::SetFromText(info_.property.enumerator(), text.trimmed());
      if (!bits) invalidValue();
      return KvMetaInfo::VariantOfOrdinal(info_, *bits);
    }
    case KvPropKind::Integer:
    case KvPropKind::Int64: {
      qint64 n = 0;
      if (info_.typeName == QLatin1String("TColor")) {
        n = kvStringToColor(text.trimmed());
      } else if (auto* m = KvMetaInfo::IdentMap(info_.typeName); m && m->fromIdent(text.trimmed())) {
        n = *m->fromIdent(text.trimmed());
      } else {
        n = kvStrToInt64(text.trimmed());
        // The text is parsed as 64 bits, so the narrower range needs its own check: 3000000000
        // parses, but exceeds 2147483647 and is refused for Integer while Int64 takes it.
        if (info_.kind == KvPropKind::Integer && (n < INT_MIN || n > INT_MAX))
          throw EKvConvertError(QStringLiteral("'%1' nie jest prawidłową wartością całkowitą").arg(text));
      }
      return KvMetaInfo::VariantOfOrdinal(info_, n);
    }
    case KvPropKind::Char:
    case KvPropKind::WChar:
      // The text is not trimmed, so a single space is a valid character. Size counts UTF-16 units,
      // so a character that needs a surrogate pair is refused.
      if (text.size() > 1) invalidValue();
      return KvMetaInfo::VariantOfOrdinal(info_, text.isEmpty() ? 0 : text.at(0).unicode());
    case KvPropKind::Float:
      if (isDateType(info_)) return text.trimmed().isEmpty() ? 0.0 : kvStrToDateTime(text.trimmed());
      return kvStrToFloat(text.trimmed());
    case KvPropKind::String: return text;
    // Empty text clears the variant to an invalid one. Other text is stored as a string, so typing
    // 5 gives "5" and not a number.
    case KvPropKind::Variant: return text.isEmpty() ? QVariant() : QVariant(text);
    default: invalidValue();
  }
}

// An invalid QVariant means that the object is gone or the index is out of range.
QVariant KvPropertyEditor::GetVariant(int index) const {
  QObject* o = GetComponent(index);
  return o ? info_.property.read(o) : QVariant();
}

void KvPropertyEditor::SetVariant(const QVariant& value) {
  // Checked before the loop so that a property without a setter fails before any object is
  // touched.
  if (!info_.property.isWritable()) invalidValue();
  for (const auto& o : objects_) {
    if (!o) continue;
    QVariant v = value;
    // The exception ends the loop at the first refusal: objects earlier in the list have been
    // written by then, later ones have not.
    if (!info_.property.write(o, v)) invalidValue();
  }
}

// Values 10, 10 and 20 give an empty text, because the third differs from the first. One destroyed
// object also blanks the whole row.
QString KvPropertyEditor::GetValue() const {
  if (!AllComponentsAlive()) return {};
  const QString first = TextOf(GetVariant(0));
  for (int i = 1; i < PropCount(); ++i)
    if (TextOf(GetVariant(i)) != first) return {};
  return first;
}

void KvPropertyEditor::SetValue(const QString& value) { SetVariant(ValueOf(value)); }

void KvPropertyEditor::GetValues(QStringList& values) const {
  // Other kinds add nothing, which Edit takes as having nothing to step through.
  if (info_.kind != KvPropKind::Enumeration) return;
  if (info_.property.metaType().id() == QMetaType::Bool) {
    values << QStringLiteral("False") << QStringLiteral("True");
    return;
  }
  const QMetaEnum e = info_.property.enumerator();
  for (int i = 0; i < e.keyCount(); ++i) values << QString::fromLatin1(e.key(i));
}

void KvPropertyEditor::Edit(QWidget* parent) {
  Q_UNUSED(parent);
  if (!GetAttributes().testFlag(paValueList)) return;
  QStringList values;
  GetValues(values);
  if (values.isEmpty()) return;
  values.sort(Qt::CaseInsensitive);
  const int at = values.indexOf(GetValue());
  // With False and True, a current True is at 1, the next index 2 is past the end, and the value
  // wraps to False. Disagreeing objects give an empty text, normally not found, so at is -1 and
  // the first value is written to all.
  SetValue(values[at < 0 || at + 1 >= values.size() ? 0 : at + 1]);
}

// False also covers properties that have no comparable default, so callers test for one before
// reading false as "modified". Destroyed objects are passed over.
bool KvPropertyEditor::IsDefaultValue() const {
  if (!info_.hasDefault || !info_.isOrdinal()) return false;
  for (int i = 0; i < PropCount(); ++i)
    if (QObject* o = GetComponent(i); o && KvMetaInfo::DiffersFromDefault(info_, o)) return false;
  return true;
}

// Null values are left out, so the result can be shorter than PropCount; callers compare the two
// sizes to learn whether every object has a value.
QList<QObject*> KvPropertyEditor::ObjectValues() const {
  QList<QObject*> r;
  if (info_.kind != KvPropKind::Class) return r;
  for (int i = 0; i < PropCount(); ++i)
    if (QObject* v = GetVariant(i).value<QObject*>()) r << v;
  return r;
}

void KvPropertyEditor::GetProperties(std::vector<std::unique_ptr<KvPropertyRow>>& rows) {
  builtFor_.clear();
  if (info_.kind == KvPropKind::Set) {
    // One Boolean row per member of the set.
    struct Member : KvPropertyRow {
      // A plain pointer back to the editor that made the row: the editor must outlive its member
      // rows.
      KvPropertyEditor* set = nullptr;
      QString key;
      qint64 bit = 0;
      // The bits are read from the object on each call, so the row follows changes made elsewhere.
      // With a value of 6, the member 4 is on and the member 1 is off.
      bool on() const { return KvMetaInfo::OrdinalOf(set->PropInfo(), set->GetVariant()) & bit; }
      QString Caption() const override { return key; }
      QString DisplayText() const override {
        return set->AllComponentsAlive() ? (on() ? QStringLiteral("True") : QStringLiteral("False")) : QString();
      }
      bool IsReadOnly() const override { return set->IsReadOnly(); }
      KvRowEditorKind EditorKind() const override { return IsReadOnly() ? KvRowEditorKind::None : KvRowEditorKind::List; }
      QStringList Values() const override { return {QStringLiteral("False"), QStringLiteral("True")}; }
      void SetEditValue(const QVariant& value) override {
        const QString t = value.toString();
        const bool want = t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        if (!want && t.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0) invalidValue();
        // Starting from the current bits keeps the other members: from 5, turning on 2 gives 7,
        // and turning off 4 gives 1.
        qint64 bits = KvMetaInfo::OrdinalOf(set->PropInfo(), set->GetVariant());
        bits = want ? (bits | bit) : (bits & ~bit);
        set->SetVariant(KvMetaInfo::VariantOfOrdinal(set->PropInfo(), bits));
      }
      QString OwnerTypeName() const override { return set->PropInfo().typeName; }
    };
    const QMetaEnum e = info_.property.enumerator();
    for (int i = 0; i < e.keyCount(); ++i) {
      auto m = std::make_unique<Member>();
      m->set = this;
      m->key = QString::fromLatin1(e.key(i));
      m->bit = e.value(i);
      rows.push_back(std::move(m));
    }
    return;
  }
  const QList<QObject*> values = ObjectValues();
  // Sub-rows need a value from every object. If one of them has null here, no rows are made and
  // builtFor_ stays empty.
  if (values.isEmpty() || values.size() != PropCount()) return;
  for (QObject* v : values) builtFor_ << QPointer<QObject>(v);
  // The values become the inspected objects of the next level, and the same filter goes along, so
  // it is applied at any depth.
  MakeEditors(values, info_.typeName, filter_, rows);
}

// The first object's class supplies the candidates and their order. With several objects, a
// property survives only if each of the others has one of the same name, kind and type name.
void KvPropertyEditor::MakeEditors(const QList<QObject*>& objects, const QString& ownerType,
                                   const KvPropertyFilter& filter, std::vector<std::unique_ptr<KvPropertyRow>>& rows) {
  if (objects.isEmpty()) return;
  const QMetaObject* mo = objects.first()->metaObject();
  for (const KvPropInfo& info : KvMetaInfo::Properties(mo)) {
    bool common = true;
    for (int i = 1; i < objects.size() && common; ++i) {
      const KvPropInfo* other = KvMetaInfo::Find(objects[i]->metaObject(), info.name);
      common = other && other->kind == info.kind && other->typeName == info.typeName;
    }
    if (!common) continue;
    // One object for which the filter says no is enough to drop the property for the whole group.
    if (filter && !std::all_of(objects.begin(), objects.end(), [&](QObject* o) { return filter(o, info); })) continue;
    // Only the first object's value is read; it lets the registry choose by the actual class
    // rather than just the declared one.
    const QObject* value = info.kind == KvPropKind::Class ? info.property.read(objects.first()).value<QObject*>() : nullptr;
    auto editor = KvPropertyEditorRegistry::CreateEditor(info, mo, value);
    // A null editor is how the registry says that the property is hidden.
    if (!editor) continue;
    // Has to precede the GetAttributes test below, since the attributes are worked out from info_.
    editor->Initialize(objects, info, ownerType);
    editor->SetFilter(filter);
    if (objects.size() > 1 && !editor->GetAttributes().testFlag(paMultiSelect)) continue;
    rows.push_back(std::move(editor));
  }
}

QString KvPropertyEditor::DisplayText() const {
  // A getter or conversion that throws leaves the cell blank instead of letting the exception
  // reach whoever draws the row.
  try {
    return GetValue();
  } catch (const std::exception&) {
    return {};
  }
}

bool KvPropertyEditor::IsReadOnly() const {
  if (!AllComponentsAlive()) return true;
  const KvPropertyAttributes a = GetAttributes();
  // A dialog or a value list can still change a value that cannot be typed, so such a row is not
  // read-only as a whole: the string list editor stays usable, while the class editor, with
  // neither, is read-only.
  if (a.testFlag(paReadOnly) && !a.testFlag(paDialog) && !a.testFlag(paValueList)) return true;
  return !info_.property.isWritable() && !a.testFlag(paDialog) && !a.testFlag(paValueList);
}

bool KvPropertyEditor::IsModifiedValue() const {
  // IsDefaultValue is also false when there is no default, so negating it without this test would
  // mark those rows as modified.
  if (!info_.hasDefault || !info_.isOrdinal() || !AllComponentsAlive()) return false;
  return !IsDefaultValue();
}

KvRowEditorKind KvPropertyEditor::EditorKind() const {
  if (IsReadOnly()) return KvRowEditorKind::None;
  const KvPropertyAttributes a = GetAttributes();
  if (a.testFlag(paReadOnly) && !a.testFlag(paValueList)) return KvRowEditorKind::None;  // its button only
  // Kind-specific editors are chosen before the value list, so a set or date whose editor also
  // offers a list keeps its own control.
  if (info_.kind == KvPropKind::Set) return KvRowEditorKind::CheckList;
  if (isDateType(info_)) return KvRowEditorKind::Date;
  if (a.testFlag(paValueList)) return KvRowEditorKind::List;
  return KvRowEditorKind::Text;
}

// A set travels as its bits, the form the CheckList works with; other kinds travel as text.
QVariant KvPropertyEditor::EditValue() const {
  if (info_.kind == KvPropKind::Set && AllComponentsAlive())
    return KvMetaInfo::OrdinalOf(info_, GetVariant());
  return GetValue();
}

void KvPropertyEditor::SetEditValue(const QVariant& value) {
  // A set accepts both forms: a string is parsed as member names by SetValue, anything else is
  // taken as the bits.
  if (info_.kind == KvPropKind::Set && value.metaType().id() != QMetaType::QString) {
    SetVariant(KvMetaInfo::VariantOfOrdinal(info_, value.toLongLong()));
    return;
  }
  SetValue(value.toString());
}

QStringList KvPropertyEditor::Values() const {
  QStringList v;
  GetValues(v);
  if (GetAttributes().testFlag(paSortList)) v.sort(Qt::CaseInsensitive);
  return v;
}

QStringList KvPropertyEditor::BitNames() const {
  QStringList r;
  if (info_.kind != KvPropKind::Set) return r;
  const QMetaEnum e = info_.property.enumerator();
  for (int i = 0; i < e.keyCount(); ++i) r << QString::fromLatin1(e.key(i));
  return r;
}

bool KvPropertyEditor::CanRevert() const {
  // One differing object is enough to allow the revert, since IsDefaultValue needs all live
  // objects at the default.
  return GetAttributes().testFlag(paRevertable) && info_.hasDefault && info_.isOrdinal() &&
         info_.property.isWritable() && AllComponentsAlive() && !IsDefaultValue();
}

void KvPropertyEditor::Revert() {
  if (!info_.hasDefault || !info_.isOrdinal()) return;
  SetVariant(KvMetaInfo::VariantOfOrdinal(info_, info_.defaultOrdinal));
}

bool KvPropertyEditor::HasSubRows() const {
  if (!GetAttributes().testFlag(paSubProperties)) return false;
  if (info_.kind == KvPropKind::Set) return true;
  const QList<QObject*> v = ObjectValues();
  // The same condition as in GetProperties, so a row does not offer to unfold when an object value
  // is missing.
  return !v.isEmpty() && v.size() == PropCount();
}

bool KvPropertyEditor::SubRowsStale() const {
  // Member rows of a set depend only on the enumerator and read their state live, so they do not
  // go stale.
  if (info_.kind != KvPropKind::Class) return false;
  const QList<QObject*> now = ObjectValues();
  if (now.size() != builtFor_.size()) return true;
  // Identity is compared, not content. A destroyed value reads as null from its QPointer and so
  // differs from whatever is there now.
  for (int i = 0; i < now.size(); ++i)
    if (builtFor_[i].data() != now[i]) return true;
  return false;
}

// --- standard editors ---------------------------------------------------------

QString KvStringsPropertyEditor::GetValue() const { return AllComponentsAlive() ? QStringLiteral("(TStrings)") : QString(); }

void KvStringsPropertyEditor::Edit(QWidget* parent) {
  QDialog dialog(parent);
  dialog.setWindowTitle(GetName());
  auto* layout = new QVBoxLayout(&dialog);
  auto* memo = new QPlainTextEdit(&dialog);
  memo->setObjectName(QStringLiteral("memo"));
  memo->setPlainText(GetVariant().toStringList().join(QLatin1Char('\n')));
  layout->addWidget(memo);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.resize(400, 300);
  if (kvRunModal(&dialog) != QDialog::Accepted) return;
  QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
  // Splitting an empty text yields one empty string; without this, clearing the memo would store a
  // list with one blank line.
  if (lines.size() == 1 && lines.first().isEmpty()) lines.clear();
  SetVariant(lines);
}

KvPropertyAttributes KvClassPropertyEditor::GetAttributes() const {
  // paReadOnly concerns the reference itself; the sub-rows have their own editors and can still be
  // changed.
  return paSubProperties | paReadOnly | paMultiSelect;
}

QString KvClassPropertyEditor::GetValue() const {
  if (!AllComponentsAlive()) return {};
  const QList<QObject*> v = ObjectValues();
  if (v.size() != PropCount()) return {};
  return TextOf(GetVariant());
}

KvPropertyAttributes KvColorPropertyEditor::GetAttributes() const {
  // paSortList is not added, so Values keeps the order of the table in GetValues.
  KvPropertyAttributes a = KvPropertyEditor::GetAttributes() | paValueList | paDialog | paFreeText;
  return a;
}

void KvColorPropertyEditor::GetValues(QStringList& values) const {
  // The identifiers ColorToString writes, standard colours first.
  static const TColor kColors[] = {
      clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray, clSilver, clRed, clLime, clYellow,
      clBlue, clFuchsia, clAqua, clWhite, clMoneyGreen, clSkyBlue, clCream, clMedGray, clActiveBorder,
      clActiveCaption, clAppWorkSpace, clBackground, clBtnFace, clBtnHighlight, clBtnShadow, clBtnText,
      clCaptionText, clDefault, clGradientActiveCaption, clGradientInactiveCaption, clGrayText, clHighlight,
      clHighlightText, clHotLight, clInactiveBorder, clInactiveCaption, clInactiveCaptionText, clInfoBk, clInfoText,
      clMenu, clMenuBar, clMenuHighlight, clMenuText, clNone, clScrollBar, cl3DDkShadow, cl3DLight, clWindow,
      clWindowFrame, clWindowText};
  // TextOf names colours with the same function, so the current value can be found in this list by
  // its text.
  for (TColor c : kColors) values << kvColorToString(c);
}

void KvColorPropertyEditor::Edit(QWidget* parent) {
  // The dialog opens on the first object's colour; accepting it writes the chosen one to all.
  const TColor current = TColor(KvMetaInfo::OrdinalOf(PropInfo(), GetVariant()));
  QColorDialog dialog(kvColorToQColor(current), parent);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (kvRunModal(&dialog) != QDialog::Accepted) return;
  SetVariant(KvMetaInfo::VariantOfOrdinal(PropInfo(), kvColorFromQColor(dialog.selectedColor())));
}
