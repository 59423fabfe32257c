#pragma once
// The dataset: fields over rows held in a column store, a cursor over the
// visible rows (after the client filter and sort), the state machine of
// browsing and editing with its events, and the notifications its data
// sources pass on to data links.
//
// Editing changes the rows in memory only. What the database write needs is
// kept: per row its update status and the values as read (OldValue). Post and
// Delete call applyRow (virtual; by default the update handler when one is
// set) with the store row the change goes to, where the write half plugs in;
// an exception from it goes through the error event (fail, abort, retry) and
// leaves the rows unchanged.
//
// Descendants supply the rows: openCursor defines the field defs and loads
// what is fetched at open, fetchRows fetches more, refreshRows/refreshRow read
// again (see KvQueryDataSet; KvMemDataSet holds rows made in memory).
//
// The rows (store and per-row marks) are a KvRowSet held by shared ownership:
// a clone (KvCloneDataSet) reads them without a copy, and a dataset that
// clears its rows while they are read takes a new set.

#include "platform/db/conn/KvDbTypes.h"
#include "platform/db/dataset/KvDataSetTypes.h"
#include "platform/db/dataset/KvRowSet.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class KvField;
class KvDataSource;
class KvDataSetExpr;
class KvAggregate;

// A column the descendant offers (name, type, size and origin).
struct KvFieldDef {
  QString name;
  TFieldType dataType = ftUnknown;
  int size = 0;
  int precision = 0;
  bool required = false;
  bool readOnly = false;
  bool inKey = false;
  bool autoIncrement = false;
  QString origin;  // table.column
  unsigned serverType = 0;
};

// A named sort order (Indexes): fields "a;b", of which those in descFields
// sort descending and those in caseInsFields without regard to letter case.
struct KvIndexDef {
  QString name;
  QString fields;
  QString descFields;
  QString caseInsFields;
};

// A check over the whole record (Constraints).
struct KvRecordConstraint {
  QString name;
  QString customConstraint;
  QString errorMessage;
  TFDDatSCheckTime checkTime = ctAtEditEnd;
};

// What Post and Delete ask of the write half.
enum class KvRowRequest { Insert, Update, Delete };

// The write half: called by Post and Delete before the rows change in memory;
// the dataset's fields give the new values and OldValue the values as read.
// `row` is the store row the change goes to: for an update or a delete the
// current row; for an insert the row the new record will be stored in, which
// the dataset allocates before the call and keeps hidden until the change is
// accepted (a refused insert leaves it hidden and reuses it for the next try).
// Raising refuses the change.
class KvUpdateHandler {
 public:
  virtual ~KvUpdateHandler() = default;
  virtual void applyRow(class KvDataSet& dataSet, KvRowRequest request, int row) = 0;
  // Edit is about to start on store row `row` (raising refuses the edit, e.g.
  // when the row is locked by someone else); cancelEdit after an edit or insert
  // was cancelled.
  virtual void startEdit(class KvDataSet& dataSet, int row) {
    (void)dataSet;
    (void)row;
  }
  virtual void cancelEdit(class KvDataSet& dataSet) { (void)dataSet; }
};

using KvBookmark = QByteArray;

// The notification and error events of a dataset, as the hooks below name them.
enum class KvDataSetEvent {
  BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost,
  AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll, AfterScroll, BeforeRefresh,
  AfterRefresh, OnNewRecord, OnCalcFields, OnPostError, OnDeleteError, OnEditError, Other
};

class KvDataSet : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool Active READ active WRITE setActive)
  Q_PROPERTY(KvDb::TDataSetState State READ state)
  Q_PROPERTY(bool Filtered READ filtered WRITE setFiltered)
  Q_PROPERTY(QString Filter READ filter WRITE setFilter)
  Q_PROPERTY(int FilterOptions READ filterOptions WRITE setFilterOptions)
  Q_PROPERTY(int FilterChanges READ filterChanges WRITE setFilterChanges)
  Q_PROPERTY(QString IndexFieldNames READ indexFieldNames WRITE setIndexFieldNames)
  Q_PROPERTY(bool AggregatesActive READ aggregatesActive WRITE setAggregatesActive)
  Q_PROPERTY(bool ConstraintsEnabled READ constraintsEnabled WRITE setConstraintsEnabled)
  Q_PROPERTY(bool AutoCalcFields READ autoCalcFields WRITE setAutoCalcFields)
  Q_PROPERTY(bool CanModify READ canModify)
  Q_PROPERTY(bool CanRefresh READ canRefresh)
  Q_PROPERTY(bool Modified READ modified)
  Q_PROPERTY(int RecordCount READ recordCount)
  Q_PROPERTY(int RecNo READ recNo WRITE setRecNo)
  Q_PROPERTY(KvDb::TUpdateStatus UpdateStatus READ updateStatus)
  Q_PROPERTY(bool Bof READ bof)
  Q_PROPERTY(bool Eof READ eof)

 public:
  using TDataSetNotifyEvent = std::function<void(KvDataSet*)>;
  // The error comes as exception_ptr so that a handler may show a dialog
  // outside any catch block (kvErrorMessage gives its text).
  using TDataSetErrorEvent = std::function<void(KvDataSet*, const std::exception_ptr& error, TDataAction& action)>;
  using TFilterRecordEvent = std::function<void(KvDataSet*, bool& accept)>;

  explicit KvDataSet(QObject* parent = nullptr);
  ~KvDataSet() override;

  // --- fields
  QList<KvField*> fields() const { return m_fields; }
  int fieldCount() const { return static_cast<int>(m_fields.size()); }
  KvField* field(int i) const { return m_fields.at(i); }
  KvField* findField(const QString& name) const;  // case-insensitive; nullptr when missing
  KvField* fieldByName(const QString& name) const;  // EKvDatabaseError "Nie znaleziono pola ..."
  // Fields named in "a;b;c" (EKvDatabaseError for a missing one).
  QList<KvField*> fieldsByNames(const QString& names) const;
  QList<KvFieldDef> fieldDefs() const { return m_fieldDefs; }
  void setFieldDefs(const QList<KvFieldDef>& defs) { m_fieldDefs = defs; }
  // Field values of the active row by names ("a;b"): one value or a list.
  QVariant fieldValues(const QString& names) const;
  // Removes every field (closed dataset).
  void clearFields();

  // --- state
  bool active() const { return m_state != dsInactive; }
  void setActive(bool a);
  void open() { setActive(true); }
  void close() { setActive(false); }
  TDataSetState state() const { return m_state; }
  bool modified() const { return m_modified; }
  virtual bool canModify() const { return active() && !m_readOnly; }
  virtual bool canRefresh() const { return active(); }
  bool readOnly() const { return m_readOnly; }
  void setReadOnly(bool r) { m_readOnly = r; }
  bool isEmpty() const;

  // --- editing
  void insert();
  void append();
  void edit();
  void post();
  void cancel();
  void deleteRecord();
  // Posts a pending edit or insert (data links first write their controls).
  void checkBrowseMode();
  void updateRecord();  // asks the data links to write their controls
  // Appends/inserts a record with the values in field order and posts it.
  void appendRecord(const QVariantList& values);
  void insertRecord(const QVariantList& values);
  // Removes every row held (nothing is written anywhere).
  void emptyDataSet();
  TUpdateStatus updateStatus() const;
  // While a record is being inserted: its store row (the edit buffer) and the
  // view index it takes when posted; -1 otherwise.
  int insertingRow() const { return m_state == dsInsert ? m_editRow : -1; }
  int insertingAt() const { return m_state == dsInsert ? m_insertAt : -1; }
  // Store rows whose update status is not unmodified (kept as a count).
  int changedRowCount() const { return m_rows->changedRows(); }
  // Keeps the rows as they are now as the unchanged state: statuses go back
  // to unmodified, deleted rows are forgotten (after a successful apply).
  void commitUpdates();
  KvUpdateHandler* updateHandler() const { return m_updateHandler; }
  void setUpdateHandler(KvUpdateHandler* h) { m_updateHandler = h; }
  // Checks switchable by the write half: required fields and constraints.
  bool checkRequired() const { return m_checkRequired; }
  void setCheckRequired(bool b) { m_checkRequired = b; }
  bool constraintsEnabled() const { return m_constraintsEnabled; }
  void setConstraintsEnabled(bool b) { m_constraintsEnabled = b; }
  QList<KvRecordConstraint>& constraints() { return m_constraints; }
  // Runs the record constraints of the check time on the active row.
  void checkConstraints(TFDDatSCheckTime time);

  // --- navigation
  void first();
  void last();
  void next() { moveBy(1); }
  void prior() { moveBy(-1); }
  int moveBy(int distance);
  bool bof() const { return m_bof; }
  bool eof() const { return m_eof; }
  // Rows by the record-count mode (visible rows by default).
  virtual int recordCount() const;
  int recNo() const;  // 1-based, 0 on an empty dataset or while inserting
  void setRecNo(int n);
  KvBookmark getBookmark() const;
  void gotoBookmark(const KvBookmark& b);
  bool bookmarkValid(const KvBookmark& b) const;
  int compareBookmarks(const KvBookmark& a, const KvBookmark& b) const;
  // Brings the cursor and the view up to date after rows changed below it.
  void resync(TResyncModes modes = 0);
  void updateCursorPos() {}

  bool locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = 0);
  QVariant lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);
  // The first row after/before/from the current one satisfying the
  // condition; positions on it unless lxoCheckOnly. `recordIndex` gets its
  // 0-based position in the view (-1 when none).
  bool locateEx(const QString& expression, TFDDataSetLocateOptions options = 0, int* recordIndex = nullptr);
  bool locateEx(const QString& keyFields, const QVariant& keyValues, TFDDataSetLocateOptions options,
                int* recordIndex = nullptr);

  void refresh();
  // Reads the current row again; false when it is no longer there (it is
  // then removed). `clearRow` empties the row before it is read.
  bool refreshRecord(bool clearRow = true);

  // --- controls and data sources
  void disableControls();
  void enableControls();
  bool controlsDisabled() const { return m_disableCount > 0; }
  QList<KvDataSource*> dataSources() const;

  // --- filter and sort
  const QString& filter() const { return m_filter; }
  void setFilter(const QString& f);
  bool filtered() const { return m_filtered; }
  void setFiltered(bool f);
  TFilterOptions filterOptions() const { return m_filterOptions; }
  void setFilterOptions(TFilterOptions o);
  TFDUpdateRecordTypes filterChanges() const { return m_filterChanges; }
  void setFilterChanges(TFDUpdateRecordTypes t);
  // "a;b:D;c:A": field names, each optionally with :A/:D (and :N for no case);
  // a name given twice counts once.
  const QString& indexFieldNames() const { return m_indexFieldNames; }
  void setIndexFieldNames(const QString& names);
  QList<KvIndexDef>& indexes() { return m_indexes; }
  void addIndex(const QString& name, const QString& fields, const QString& descFields = {},
                const QString& caseInsFields = {});
  // Sorts by a named index (EKvDatabaseError when there is none); empty: no index.
  const QString& indexName() const { return m_indexName; }
  void setIndexName(const QString& name);

  // --- aggregates
  bool aggregatesActive() const { return m_aggregatesActive; }
  void setAggregatesActive(bool a);
  KvAggregate* addAggregate(const QString& name, const QString& expression, int groupingLevel = 0);
  KvAggregate* findAggregate(const QString& name) const;
  QList<KvAggregate*> aggregates() const;
  void clearAggregates();

  // --- fetching
  // Fetches what the fetch options allow now / every row.
  void fetchAll();
  bool sourceEof() const { return m_sourceEof; }

  // Empty texts written to fields are stored as Null.
  bool emptyStringsAsNull() const { return m_emptyStringsAsNull; }
  void setEmptyStringsAsNull(bool b) { m_emptyStringsAsNull = b; }
  bool autoCalcFields() const { return m_autoCalcFields; }
  void setAutoCalcFields(bool b) { m_autoCalcFields = b; }
  // Bytes the dataset's rows take in memory (what it shares with the
  // dataset it clones is not counted).
  qint64 bytesUsed() const { return m_rows->bytesUsed() + static_cast<qint64>(m_view.capacity() * sizeof(int)); }

  // --- any row without moving the cursor (grids, lists)
  // The value and the display or edit text of `field` in store row `row`,
  // as the field gives them for the active row (OnGetText, formats,
  // calculated and lookup fields as computed for that row). The row being
  // edited reads its edit buffer. -1 or a field without a column gives Null.
  QVariant rowValue(int row, const KvField* field) const;
  QString rowText(int row, const KvField* field, bool displayText) const;
  // Fetches up to `count` more rows (0: the fetch batch, else 100) into the
  // view; how many came (0 once the source is exhausted).
  int fetchNext(int count = 0);

  // --- events
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit,
      AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll,
      AfterScroll, BeforeRefresh, AfterRefresh, OnNewRecord, OnCalcFields;
  TFilterRecordEvent OnFilterRecord;
  TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;

  // --- used by fields, data sources and the expression glue
  QVariant fieldValue(const KvField* f) const;
  void setFieldValue(KvField* f, const QVariant& v);
  QVariant fieldOldValue(const KvField* f) const;
  QVariant fieldNewValue(const KvField* f) const;
  bool fieldIsNull(const KvField* f) const;
  // Passes an event to the data sources (descendants may hold some back).
  virtual void dataEvent(TDataEvent event, const QVariant& info = {});
  void dataEvent(TDataEvent event, KvField* field);
  const KvRowStore& store() const { return m_rows->store(); }
  // The rows, shared: a clone reads them through a row set linked to them
  // (KvRowSet::linkedTo). They are the dataset's until it clears them
  // (close, refresh): it then takes a new set and leaves this one to its
  // readers.
  std::shared_ptr<const KvRowSet> sharedRows() const { return m_rows; }
  // The store row that the fields read now (-1: none).
  int activeRow() const;
  // The view (visible rows in order, as store row numbers).
  const std::vector<int>& view() const { return m_view; }
  void registerDataSource(KvDataSource* ds);
  // Changes whenever data rows are added, removed, changed or change status
  // (not when the cursor moves or the edit buffer changes): a clone compares
  // it to know whether it must read the rows again.
  quint64 rowsVersion() const { return m_rowsVersion; }
  void unregisterDataSource(KvDataSource* ds);

 protected:
  // Descendants: define m_fieldDefs (setFieldDefs) and add the rows fetched at open.
  virtual void openCursor() = 0;
  virtual void closeCursor() {}
  // Fetches up to `count` more rows (all with -1) through appendFetchedRow;
  // returns how many came. Sets the source end through setSourceEof.
  virtual int fetchRows(int count);
  // How many rows a navigation fetch asks for (0: fetching is manual).
  virtual int fetchBatch() const { return 0; }
  // Reads the rows again from the source (after clearing them).
  virtual void refreshRows();
  // Reads one row again into `row`; false when the source has it no more.
  virtual bool refreshRow(int row);
  // The write half (default: the update handler); `row` as KvUpdateHandler::applyRow.
  virtual void applyRow(KvRowRequest request, int row);
  // Records for RecordCount by the descendant's count mode; -1 = the visible rows.
  virtual int sourceRecordCount() const { return -1; }
  // Every notification event passes here when it fires; the default calls
  // the handler assigned to it. A descendant adds its own behaviour around
  // the call (raising aborts the operation as a handler would).
  virtual void notifyEvent(KvDataSetEvent event, const TDataSetNotifyEvent& handler) {
    (void)event;
    if (handler) handler(this);
  }
  // Raises unless the operation (BeforeInsert, BeforeEdit, BeforeDelete) may
  // change the rows; runs before the operation's events. Default: canModify.
  virtual void checkModifiable(KvDataSetEvent operation);
  // The error event of Post, Delete and Edit; the default calls the handler
  // assigned to it. `action` starts as daFail.
  virtual void errorEvent(KvDataSetEvent event, const std::exception_ptr& error, TDataAction& action,
                          const TDataSetErrorEvent& handler) {
    (void)event;
    if (handler) handler(this, error, action);
  }

  // Descendants add rows: a new store row (its data columns are filled by
  // the caller), then finishFetchedRows to compute calculated fields and
  // place the new rows in the view.
  int appendFetchedRow();
  // `count` such rows at once; the index of the first.
  int appendFetchedRows(int count);
  void finishFetchedRows(int firstRow);
  void setSourceEof(bool e) { m_sourceEof = e; }
  // A row added by appendFetchedRow that is not wanted after all.
  void discardRow(int row);
  // Puts a row read on its own (appendFetchedRow + values) into the view
  // and, with setPos, moves the cursor to it.
  void placeReadRow(int row, bool setPos);
  KvRowStore& storeRef() { return m_rows->store(); }
  // A clone's rows: a set linked to another dataset's (its store's columns
  // in the order the fields were bound). Only the view is rebuilt by the
  // caller (finishFetchedRows or a refresh).
  void useRows(std::shared_ptr<KvRowSet> rows) { m_rows = std::move(rows); }
  KvRowSet& rowSet() { return *m_rows; }
  // Data fields in order of the field defs: the store column per def (-1 unbound).
  const std::vector<int>& defColumns() const { return m_defColumns; }
  void setState(TDataSetState s);
  // Sets the field defs and binds the fields to store columns (openCursor
  // calls it before adding rows).
  void bindFieldDefs(const QList<KvFieldDef>& defs) {
    m_fieldDefs = defs;
    bindFields();
  }
  // Drops every row (refreshRows calls it before reading again).
  void clearRows();

 private:
  // fieldValue of what is not a stored field of the record under the cursor.
  QVariant otherFieldValue(const KvField* f) const;
  friend class KvDataSetRowAccess;
  friend class KvAggregate;
  friend class KvField;
  class ControlsGuard;
  void setRowStatus(int row, TUpdateStatus s);
  void openDataSet();
  void closeDataSet();
  void bindFields();
  void unbindFields();
  void rebuildView(int keepRow);
  bool rowVisible(int row);
  void sortView();
  // The sort order of two store rows (store order breaks ties).
  bool rowLess(int a, int b) const;
  // Puts a changed or new row into the view where filter and sort want it;
  // `at` is its index in the view now (-1: not in the view). Returns its new
  // index, -1 when the filter hides it.
  int placeRow(int row, int at);
  int viewIndexOf(int row) const;
  void calculateRow(int row);
  void calculateFields(int row);
  void beginInsertAppend(bool append);
  void endInsertAppend();
  void checkOperation(const std::function<void()>& op, const TDataSetErrorEvent& errorEvent);
  void checkRequiredFields();
  void checkFieldConstraints();
  void applyDefaults();
  void doPost();
  void doDelete();
  void checkActive() const;
  void checkEditing(const KvField* f) const;
  bool ensureRow(int index);  // fetches until the view has `index`, if allowed
  void scrollTo(int index, bool changeEvent);
  void fire(const TDataSetNotifyEvent& e) { notifyEvent(eventOf(&e), e); }
  KvDataSetEvent eventOf(const void* handler) const;
  void notifyDataSources(TDataEvent event, const QVariant& info);
  void invalidateAggregates();
  std::unique_ptr<KvDataSetExpr> compileExpr(const QString& text, bool caseInsensitive, bool partial,
                                             bool aggregates) const;

  QList<KvField*> m_fields;
  QList<KvFieldDef> m_fieldDefs;
  std::vector<int> m_defColumns;
  std::vector<bool> m_defaultFields;  // per field: created at open (dropped at close)
  // Drops the rows (keepColumns: the columns stay); rows a clone still
  // reads are left to it and a new set is taken.
  void resetRows(bool keepColumns);
  std::shared_ptr<KvRowSet> m_rows;  // store, update status, old values, hidden rows
  std::vector<int> m_view;
  int m_cur = -1;          // index into m_view
  int m_editRow = -1;      // edit buffer row while editing
  int m_insertAt = -1;     // view index an insert goes to
  int m_tempRow = -1;      // row read while calculating or filtering
  int m_newRow = -1;       // hidden row allocated for an insert being posted
  quint64 m_rowsVersion = 0;
  bool m_appending = false;
  bool m_bof = true, m_eof = true;
  TDataSetState m_state = dsInactive;
  TDataSetState m_disableState = dsInactive;
  TDataEvent m_enableEvent = deDataSetChange;
  bool m_modified = false;
  bool m_readOnly = false;
  bool m_sourceEof = true;
  bool m_checkRequired = true;
  bool m_constraintsEnabled = true;
  bool m_autoCalcFields = true;
  bool m_emptyStringsAsNull = false;
  bool m_hasCalcFields = false;
  int m_disableCount = 0;
  QList<QPointer<KvDataSource>> m_dataSources;
  KvUpdateHandler* m_updateHandler = nullptr;
  QList<KvRecordConstraint> m_constraints;

  QString m_filter;
  bool m_filtered = false;
  TFilterOptions m_filterOptions = 0;
  TFDUpdateRecordTypes m_filterChanges = rtModified | rtInserted | rtUnmodified;
  std::unique_ptr<KvDataSetExpr> m_filterExpr;
  QString m_indexFieldNames;
  QString m_indexName;
  QList<KvIndexDef> m_indexes;
  struct SortKey {
    int col;
    bool descending;
    bool caseInsensitive;
  };
  std::vector<SortKey> m_sortKeys;
  bool m_aggregatesActive = false;
  QList<KvAggregate*> m_aggregates;
};
