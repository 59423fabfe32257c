#pragma once
// Who follows a variable's value: change listeners (told after each change,
// the last added first) and parameters bound to it (given the new value).

#include <QtCore/QVariant>

class TKvVariable;

class IKvVariableChangeListener {
 public:
  virtual ~IKvVariableChangeListener() = default;
  virtual void VariableChanged(TKvVariable* variable) = 0;
};

// A definition parameter that follows a variable (TKvParam). It registers with
// the variable when bound and unregisters before it goes away.
class IKvVariableBoundParam {
 public:
  virtual ~IKvVariableBoundParam() = default;
  virtual void SetValue(const QVariant& value) = 0;
};
