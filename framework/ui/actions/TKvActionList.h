#pragma once
// The actions of one page form. The list belongs to the form; an action that
// joins it is put on the form, so its shortcut works anywhere on the form (and
// only there: not in another tab, not while the action is disabled). The
// update pump updates the lists of shown forms.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class QKeySequence;
class QWidget;
class TKvAction;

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

  // The action a key runs: the first action of the list, in list order,
  // whose shortcut the key is and that takes it now (updated first, then
  // enabled and visible); nullptr when none does. Two actions of a page may
  // share a key (insert on two data sources): the first one that can run
  // runs, whatever Qt's own shortcut handling would make of the pair.
  TKvAction* ActionForShortCut(const QKeySequence& key) const;
  // The same over any list object (a plain one: its actions in child order).
  static TKvAction* ActionForShortCut(QObject* list, const QKeySequence& key);
  // The actions of any list object, in list order.
  static QList<TKvAction*> ActionsOf(QObject* list);

 private:
  QList<QPointer<TKvAction>> actions_;
};
