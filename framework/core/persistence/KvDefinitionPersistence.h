#pragma once
// The definition classes' rows: SaveToRDBMS of dataset definitions, lookups
// and dictionary entries, and the readers their lists call on a miss.

class TKvDataSet;
class TKvLookup;
class TKvDDField;

// Installs the readers of the schema's lists (datasets by name, GUID and id;
// lookups and dictionary entries by name) and the variable source of
// parameters and macros. Idempotent; KvPersistenceContext calls it.
void KvInstallDefinitionPersistence();

// Writes the object's row (insert when Idx is -1, else update) behind the wait
// window with a cancel button; Idx takes the new id and Modified becomes
// false. An error or a cancel passes on and leaves both as they were.
bool KvSaveDataSet(TKvDataSet& dataset);
bool KvSaveLookup(TKvLookup& lookup);
bool KvSaveDDField(TKvDDField& field);
