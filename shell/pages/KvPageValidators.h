#pragma once
// The containment rules of the page kinds and of the page cache: a child is
// accepted when its class is one of the listed classes or derives from one
// (compared by name, so kinds not linked into a program still count).

#include "framework/ui/elements/TKvUIContainerValidator.h"

#include <QtCore/QStringList>

class KvClassListValidator : public TKvUIContainerValidator {
 public:
  explicit KvClassListValidator(QStringList accepted) : accepted_(std::move(accepted)) {}
  bool ValidateItem(TKvUIContainer* container, TKvUIElement* item) override;
  const QStringList& Accepted() const { return accepted_; }

 private:
  QStringList accepted_;
};

class TKvUICustomPageValidator : public KvClassListValidator {
 public:
  TKvUICustomPageValidator();
};

class TKvUIQuickActivityFloorplanValidator : public KvClassListValidator {
 public:
  TKvUIQuickActivityFloorplanValidator();
};

class TKvUIObjectInstanceFloorplanValidator : public KvClassListValidator {
 public:
  TKvUIObjectInstanceFloorplanValidator();
};

class TKvUIAppValidator : public KvClassListValidator {
 public:
  TKvUIAppValidator();
};
