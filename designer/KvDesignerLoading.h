#pragma once
// Loading every definition of one kind of the client into the schema (each
// row's definition read by name unless already in memory), the page cache,
// and filling a name list. The statements follow the database flavour; a
// database of neither flavour raises the persistence context's error.

#include <QtCore/QStringList>

class TKvCollection;

// Stops at the first definition that cannot be read (the ones read before stay).
void LoadAllDatasetsFromDatabase();
void LoadAllVariablesFromDatabase();
void LoadAllLookupsFromDatabase();
// Goes on past a column whose stored definition cannot be read.
void LoadAllDataDictionaryFromDatabase();
void LoadAllPagesFromDatabase();

// Clears the list, loads every variable of the client, then adds the Name of
// every item of the collection (none: nothing) in collection order.
void FillNameList(QStringList& list, TKvCollection* collection);

// Rows of the custom window classes table: the class names, in row order.
QStringList KvCustomWindowClassNames();
