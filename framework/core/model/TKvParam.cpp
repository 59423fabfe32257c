/*
 * Feeds parameter values from variables to parameter targets. SetVariable binds a parameter to a
 * variable, and Value then reads that variable on each call; SetValue keeps a changed value and
 * passes it to the linked target if that is still alive. TKvParams::Bind makes those links by
 * name, while TKvPageParams copies plain name, type and value records.
 */
#include "framework/core/model/TKvParam.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/KvNames.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/variables/TKvVariable.h"
#include "platform/base/KvError.h"
#include "platform/base/KvVariant.h"

TKvParam::~TKvParam() {
  if (bound_) bound_->UnregisterParam(this);
}

void TKvParam::unbind() {
  if (!bound_) return;
  bound_->UnregisterParam(this);
  // Cleared before SetValue, so the parameter no longer counts as bound when others hear of the
  // null value.
  bound_.clear();
  SetValue(kvNull());
}

void TKvParam::SetDataType(KvDef::TFieldType value) {
  if (value == dataType_) return;
  dataType_ = value;
  value_ = kvNull();
  Changed(false);
}

void TKvParam::SetPageParam(const QString& value) {
  // A page parameter takes the variable's place: a bound variable is released and the value
  // becomes null.
  SetVariable(QString());
  pageParam_ = value;
}

void TKvParam::SetSize(int value) {
  if (value == size_) return;
  size_ = value;
  Changed(false);
}

void TKvParam::SetVariable(const QString& value) {
  if (value == variable_) return;
  unbind();
  if (!value.isEmpty()) {
    TKvVariables* global = KvSchemaVariables();
    TKvVariable* v = global ? global->FindVariable(value) : nullptr;
    if (!v) throw EKvException(QStringLiteral("Nie znaleziono zmiennej [%1]").arg(value));
    // The global list can also return a variable that belongs to one definition, so the
    // parameter's own dataset must supply its item of that name. If it has none, the name is
    // stored but nothing is bound.
    if (!v->GlobalScope()) {
      // A variable of one definition: this definition's own of that name.
      auto* c = qobject_cast<TKvDataSetCollection*>(Collection());
      TKvDataSet* ds = c ? c->DataSet() : nullptr;
      v = ds ? qobject_cast<TKvVariable*>(ds->Variables()->TKvCollection::FindByName(value)) : nullptr;
    }
    if (v) {
      v->RegisterParam(this);
      bound_ = v;
      QVariant current;
      bool read = false;
      try {
        current = v->Value();
        read = true;
      } catch (const EKvError&) {
        // A value that cannot be read leaves the parameter's own.
      }
      // Kept outside the try block, so an error while passing the value on is not swallowed like a
      // failed read.
      if (read) SetValue(current);
    }
    Changed(false);
  }
  variable_ = value;
}

QVariant TKvParam::Value() {
  if (bound_) value_ = bound_->Value();
  return value_;
}

void TKvParam::SetValue(const QVariant& value) {
  bool same = false;
  try {
    // Validity and nullness are compared first, so a null and a real value differ without asking
    // kvVarEquals.
    same = value_.isValid() == value.isValid() && kvIsNull(value_) == kvIsNull(value) && kvVarEquals(value_, value);
  } catch (const EKvError&) {
    same = false;  // values that do not compare are different
  }
  if (same) return;
  value_ = value;
  if (IKvParamTarget* target = Param()) target->SetParamValue(value);
  Changed(false);
}

IKvParamTarget* TKvParam::Param() const {
  // The link is weak: once the target is gone, lock() gives nothing and values are no longer
  // passed on.
  const auto anchor = param_.lock();
  return anchor ? *anchor : nullptr;
}

void TKvParam::SetParam(IKvParamTarget* param) {
  if (param)
    param_ = param->LinkAnchor();
  else
    param_.reset();
}

TKvParams::TKvParams(QObject* owner)
    : TKvDataSetCollection(owner, &TKvParam::staticMetaObject, FactoryOf<TKvParam>(), true) {}

void TKvParams::Bind(const QList<IKvParamTarget*>& params) {
  for (IKvParamTarget* p : params) {
    auto* item = qobject_cast<TKvParam*>(FindByName(p->ParamName()));
    if (!item) continue;
    // Type and size go to the target before the value, so it knows both when the value arrives.
    item->SetParam(p);
    p->SetParamDataType(item->DataType());
    p->SetParamSize(item->Size());
    p->SetParamValue(item->Value());
  }
}

TKvPageParams::TKvPageParams(QObject* owner)
    : TKvCollection(owner, &TKvPageParam::staticMetaObject, FactoryOf<TKvPageParam>()) {}

// Adds to the existing items without checking for duplicate names. The source must be another
// list: Count() is read on each turn, and adding to the same list would keep raising it.
void TKvPageParams::AppendFrom(const TKvPageParams& source) {
  for (int i = 0; i < source.Count(); ++i) {
    TKvPageParam* p = Add();
    p->SetName(source.Items(i)->Name());
    p->SetParamType(source.Items(i)->ParamType());
    p->SetValue(source.Items(i)->Value());
  }
}
