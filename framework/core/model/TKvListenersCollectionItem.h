#pragma once
// A definition item others refer to by name (a dataset definition, a
// dictionary field, a variable, a style). While the schema is being designed
// its listeners follow renames, may refuse its deletion and learn of its
// destruction; its name must then be an identifier. A listener that is a
// QObject is held weakly: once destroyed it is never called.

#include "framework/core/model/TKvCollectionItem.h"

#include <QtCore/QPointer>

#include <vector>

class IKvChangeListener;

class TKvListenersCollectionItem : public TKvCollectionItem {
  Q_OBJECT
 public:
  Q_INVOKABLE TKvListenersCollectionItem();
  ~TKvListenersCollectionItem() override;

  // Refuses a non-identifier while designing ("Nieprawidłowy identyfikator
  // obiektu %s"); afterwards tells every listener ItemRenamed while designing,
  // also when the name did not change.
  void SetName(const QString& value) override;

  virtual void AddListener(IKvChangeListener* listener);
  virtual void RemoveListener(IKvChangeListener* listener);
  bool HasListeners() const;
  int ListenerCount() const;

  // ItemDeleting on each listener, first registered first; a listener may
  // raise to refuse. Called by the collection's Delete while designing.
  void NotifyDeleting();

  // Tells the listeners of the destruction while the item is still whole.
  void BeforeDestruction() override;

 private:
  struct Entry {
    IKvChangeListener* listener;
    QPointer<QObject> guard;  // set when the listener is a QObject
    bool guarded;
    bool alive() const { return !guarded || !guard.isNull(); }
  };
  std::vector<Entry> live() const;
  void notifyDestroyed();
  bool destroyNotified_ = false;
  std::vector<Entry> listeners_;
};
