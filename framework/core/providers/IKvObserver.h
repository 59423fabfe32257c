#pragma once
// The two sides of a provider's audience. A provider (IKvObservable) keeps a
// list of observers (views, lookup editors) and tells them when it links or
// unlinks, when rows are located, updated or locked, and asks them to
// validate their editors before a post. Neither side owns the other: an
// observer removes itself (TKvProviderFactory::UnRegisterObserver) before it
// goes, and a provider calls Unlink on every observer before it goes.

#include <QtCore/QObject>

class TKvCustomProvider;

enum TKvNotifyType { ntLink, ntUnlink, ntValidateEditors };

class IKvObserver;

class IKvObservable {
 public:
  virtual ~IKvObservable() = default;
  // Each answers an HRESULT-style integer (see the implementer).
  virtual int NotifyObservers(TKvNotifyType notifyType) = 0;
  virtual int AddObserver(IKvObserver* observer) = 0;
  virtual int RemoveObserver(IKvObserver* observer) = 0;
};

class IKvObserver {
 public:
  virtual ~IKvObserver() = default;
  virtual void BeginLocate() = 0;
  virtual void EndLocate() = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual void RefreshExternalData() = 0;
  // `updateFields`: the fields changed too, not only the rows.
  virtual void UpdateItems(bool updateFields) = 0;
  virtual void Link() = 0;
  // The provider is going or drops the observer: forget the binding.
  virtual void Unlink() = 0;
  // True when the observer's editors hold valid values.
  virtual bool ValidateEditors(bool validateAllEditors) = 0;
  // The provider the observer is bound to (nullptr when none).
  virtual TKvCustomProvider* GetProvider() = 0;
};

Q_DECLARE_INTERFACE(IKvObservable, "{FC48A4FA-67BB-4F7D-9349-2D7EEF1799E0}")
Q_DECLARE_INTERFACE(IKvObserver, "{7779F5CD-0F0F-4AAB-B68F-F4C87573072C}")
