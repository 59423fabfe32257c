/*
 * Declares the actions a form offers on its data provider, and the lookup from a type number to a
 * class. The classes share one shape: the constructor hands owner and page link to
 * TKvProviderAction and then sets the class's own texts and key, while DoUpdate decides whether
 * the action is enabled and DoExecute does the work. They add no data of their own, so what they
 * decide depends on the provider at that moment. An action can be made through the creator
 * function or through its meta object.
 */
#pragma once
// The provider actions, one class per action type, and the class of a type.

#include "framework/ui/actions/KvActionTypes.h"
#include "framework/ui/actions/TKvProviderAction.h"


// Shares its caption, key and enabling rule with TKvProviderAppend; only the provider command
// differs.
class TKvProviderInsert : public TKvProviderAction {
  Q_OBJECT
 public:
  // Q_INVOKABLE makes the constructor reachable through QMetaObject::newInstance, which the result
  // of GetActionMetaClass needs to create an action.
  Q_INVOKABLE explicit TKvProviderInsert(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    // While this constructor runs, a virtual call would not reach a further derived class; the
    // qualified name makes that plain. A subclass with other defaults has to call its own
    // InitDefaults.
    TKvProviderInsert::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  // Reached from Execute only when the action is enabled and no execute handler has done the work.
  bool DoExecute() override;
  // Runs under the update lock, so the state it sets reaches the controls once, at the end of
  // Update.
  bool DoUpdate() override;
};

class TKvProviderAppend : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderAppend(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderAppend::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// Needs a row to work on, and is disabled while the provider is already in an edit state.
class TKvProviderEdit : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderEdit(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderEdit::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// Disabled during an edit, so that edit has to be posted or cancelled before the row can be
// deleted.
class TKvProviderDelete : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderDelete(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderDelete::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// Uses the same rule as TKvProviderPostAndFormClose, but leaves the form open.
class TKvProviderPost : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderPost(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderPost::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// Sets no caption, hint or key, so whoever places the action has to supply them. Its work raises
// an error if the provider does not cache updates.
class TKvProviderApplyUpdates : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderApplyUpdates(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderApplyUpdates::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// Works on cached updates and raises an error without them; TKvProviderCancel is the one that does
// not ask for caching.
class TKvProviderCancelUpdates : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderCancelUpdates(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderCancelUpdates::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// Disabled at the first row and during an edit. Unlike TKvProviderPrior it does not look at detail
// data sets.
class TKvProviderFirst : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderFirst(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderFirst::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// Disabled at the first row, and also while this record or a detail holds unsaved changes.
class TKvProviderPrior : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderPrior(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderPrior::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// The mirror of TKvProviderPrior, with the end of the data as its limit.
class TKvProviderNext : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderNext(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderNext::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// The mirror of TKvProviderFirst: disabled at the end of the data and during an edit.
class TKvProviderLast : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderLast(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderLast::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// Has a hint and F5 but sets no caption. Waiting cached updates disable it.
class TKvProviderRefresh : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderRefresh(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderRefresh::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// Unlike TKvProviderRefresh it does not ask whether the data set can refresh, and a detail in edit
// mode blocks it with or without cached updates.
class TKvProviderRefreshRecord : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderRefreshRecord(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderRefreshRecord::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// Carries the caption and F9 of TKvProviderPost but calls ApplyUpdates, which here requires cached
// updates.
class TKvProviderPostApplyUpdates : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderPostApplyUpdates(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderPostApplyUpdates::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// Looks only at this provider's data set and edit state; changes in details do not enable it.
class TKvProviderCancel : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderCancel(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderCancel::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// Tells whether there is a settled current row, and does no work on it.
class TKvProviderIsNotEmpty : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderIsNotEmpty(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderIsNotEmpty::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// Disabled when the master, if there is one, is empty, being edited or modified.
class TKvProviderDuplicateRow : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderDuplicateRow(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderDuplicateRow::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// Enabled by waiting updates, and asks the provider to follow the change it takes back.
class TKvProviderUndo : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderUndo(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderUndo::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// Usable on a form without a provider too; with one, an open edit is cancelled before the form can
// be closed.
class TKvFormClose : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvFormClose(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvFormClose::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// Closes the form only after Post has returned without an error.
class TKvProviderPostAndFormClose : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderPostAndFormClose(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderPostAndFormClose::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// Differs from TKvProviderRefresh in calling Rebuild on the provider; hint, key and rule are the
// same.
class TKvProviderRebuild : public TKvProviderAction {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvProviderRebuild(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr)
      : TKvProviderAction(owner, pageLink) {
    TKvProviderRebuild::InitDefaults();
  }
  void InitDefaults() override;

 protected:
  bool DoExecute() override;
  bool DoUpdate() override;
};

// Makes a provider action of the type's class (without owner unless given).
using TKvProviderActionClass = TKvProviderAction* (*)(QObject* owner, TKvCustomPageLink* pageLink);
// The class of a type; EKvException "Nie zaimplementowana akcja typu [%s]"
// for a value outside the enumeration.
TKvProviderActionClass GetActionClass(int type);
// The meta object of the class that GetActionClass would create for the same type, with the same
// exception for a bad value.
const QMetaObject* GetActionMetaClass(int type);
