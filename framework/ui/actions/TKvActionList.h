#pragma once
// The actions of one page form. The list belongs to the form; an action that
// joins it is put on the form, so its shortcut works anywhere on the form (and
// only there: not in another tab, not while the action is disabled). The
// update pump updates the lists of shown forms.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class TKvAction;
class QWidget;

class TKvActionList : public QObject {
  Q_OBJECT
 public:
  explicit TKvActionList(QWidget* form);
  ~TKvActionList() override;

  QWidget* Form() const;
  // Takes the action in (the list owns an action without owner).
  void AddAction(TKvAction* action);
  void RemoveAction(TKvAction* action);
  int Count() const { return int(actions_.size()); }
  TKvAction* Action(int index) const;
  QList<TKvAction*> Actions() const;

  // One update pass over the actions; returns how many changed their enabled state.
  int UpdateActions();
  // Puts action into a page form's action list: a TKvActionList takes it in;
  // another list object becomes its owner (the form finds it among the list's
  // children) while the action goes on the form and the pump updates it.
  static void Join(QObject* list, TKvAction* action, QWidget* form);
  // One update pass over the actions of any list object.
  static int UpdateListObject(QObject* list);
  // Whether the form is shown (its actions are worth updating).
  bool FormShown() const;

 private:
  QList<QPointer<TKvAction>> actions_;
};
