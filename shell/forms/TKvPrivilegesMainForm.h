#pragma once
// The permissions window as a page form: the caption "Uprawnienia" and one
// label in its root layout group. A page definition can name it as its form
// class (it is registered by class name).

#include "shell/forms/TKvCustomForm.h"

class TKvPrivilegesMainForm : public TKvCustomForm {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvPrivilegesMainForm(QWidget* owner = nullptr);
  QString GetDescription() const override { return QStringLiteral("Uprawnienia"); }
};
