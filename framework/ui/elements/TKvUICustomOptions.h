#pragma once
// Base of the option objects an element publishes as nested objects. A
// changed option is reported on the element (ectLight unless said otherwise).

#include "framework/core/KvTypes.h"
#include "platform/base/meta/TPersistent.h"

#include <QtCore/QPointer>

class TKvUIElement;

class TKvUICustomOptions : public TPersistent {
  Q_OBJECT
 public:
  explicit TKvUICustomOptions(TKvUIElement* element);

  TKvUIElement* Element() const { return element_; }
  virtual void Changed(TKvElementChangeType type);
  // The base copies nothing.
  void Assign(const QObject* source) override;

 protected:
  // Stores value into field and reports ectLight when it differs.
  template <class T>
  void setReporting(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Changed(ectLight);
  }

 private:
  QPointer<TKvUIElement> element_;
};
