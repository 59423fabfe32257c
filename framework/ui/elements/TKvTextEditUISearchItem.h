#pragma once
// The search box: a text editor that narrows the rows of one provider while
// the user types. Every word of the text must match one of the search fields
// (a LIKE condition per field, the word quoted with its quotes doubled).
// 1250 ms after the last change it filters the provider (its named filter
// "USERSEARCH") or moves it to the first matching row.

#include "framework/core/KvTypes.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>

class QTimer;
class TKvCustomProvider;

class TKvTextEditUISearchItem : public QLineEdit {
  Q_OBJECT
 public:
  static constexpr int kDelayMs = 1250;
  static constexpr const char* kFilterName = "USERSEARCH";

  TKvTextEditUISearchItem(QWidget* owner, const QString& searchFields);
  ~TKvTextEditUISearchItem() override;

  TKvCustomProvider* Provider() const;
  // Stores the provider; applies the current search when its data set is
  // open, then shows the search fields' display labels as the hint.
  void SetProvider(TKvCustomProvider* provider);
  QString SearchFields() const { return searchFields_; }
  void SetSearchFields(const QString& v) { searchFields_ = v; }
  KvTypes::TKvSearchType SearchType() const { return searchType_; }
  void SetSearchType(KvTypes::TKvSearchType v) { searchType_ = v; }
  bool ImmediateFilter() const { return immediateFilter_; }
  void SetImmediateFilter(bool v) { immediateFilter_ = v; }
  bool FilterOnEnter() const { return filterOnEnter_; }
  void SetFilterOnEnter(bool v) { filterOnEnter_ = v; }
  QString LastFilterValue() const { return lastFilterValue_; }
  QTimer* DelayTimer() const { return timer_; }

  // The condition for the current text (empty for an empty text);
  // EKvException when no search fields are known.
  QString SearchExpression() const;
  // The condition for a text, fields and type.
  static QString BuildExpression(const QStringList& fields, const QString& text, KvTypes::TKvSearchType type);
  // Applies the current text at once (nothing without a provider).
  void Filter();
  int AppliedCount() const { return applied_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void restartTimer();
  QPointer<TKvCustomProvider> provider_;
  QString searchFields_;
  QString lastFilterValue_;
  QTimer* timer_;
  KvTypes::TKvSearchType searchType_ = KvTypes::stFilter;
  bool immediateFilter_ = true;
  bool filterOnEnter_ = false;
  int applied_ = 0;
};
