#pragma once
// Qt has no idle-time action update: this pump updates the action lists of
// shown page forms after user input and after data events (Request), at most
// once per turn of the event loop. It never polls: nothing happens while no
// input arrives and nothing is requested.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class TKvActionList;

class KvActionUpdatePump : public QObject {
  Q_OBJECT
 public:
  static KvActionUpdatePump& Instance();

  void Register(TKvActionList* list);
  void Unregister(TKvActionList* list);
  // A list object that is not a TKvActionList (its parent is the form).
  void RegisterObject(QObject* list);
  // Asks for one update pass soon (coalesced).
  static void Request();
  // Runs the pass now; returns how many actions changed.
  int UpdateNow();
  int PassCount() const { return passes_; }
  bool Pending() const { return pending_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  KvActionUpdatePump();
  void schedule();
  QList<QPointer<QObject>> lists_;
  bool pending_ = false;
  bool filterInstalled_ = false;
  int passes_ = 0;
};
