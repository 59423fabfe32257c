#pragma once
// The whole-schema row (a new version of the client's definition at every
// save: menu tree, data dictionary, schema, styles, global script, history),
// the report-set snapshot row, and the XML files the designer exports.
//
// The parts that other modules own are reached through KvSchemaParts: the style
// manager and the data dictionary default to the model's (StyleManager(), the
// schema's DataDictionary); the menu root, the global script and the report
// manager, until their modules install them, to stand-ins (KvKeptPayload) that
// keep the payload last loaded and write it back unchanged.

#include <QtCore/QString>

#include <functional>

class QObject;

struct KvSchemaParts {
  std::function<QObject*()> menuRoot;       // GUIMenuApp
  std::function<QObject*()> globalScript;   // the global script object
  std::function<QObject*()> styleManager;   // StyleManager
  std::function<QObject*()> reportManager;  // the report list
  std::function<QObject*()> dataDictionary; // the schema's DataDictionary
  // The schema object itself; SchemaInstance() when not set.
  std::function<QObject*()> schema;

  // The installed parts; members left empty answer the stand-ins.
  static KvSchemaParts& Installed();
  QObject* MenuRoot() const;
  QObject* GlobalScript() const;
  QObject* StyleManager() const;
  QObject* ReportManager() const;
  QObject* DataDictionary() const;
  QObject* Schema() const;
};

// Inserts a new whole-schema row. A database error shows "Nie zapisano
// schematu do bazy!\r\n" with the error's message and returns false, so the
// caller knows nothing was saved; errors while building the payloads raise.
[[nodiscard]] bool SaveSchemaToDatabase();
// Loads the newest row of the client (global script, styles, menu, Version,
// History) inside the schema's loading bracket. No row: nothing is loaded.
void LoadSchemaFromDatabase();
// Inserts a report-set snapshot; a database error shows "Nie zapisano raportów
// do bazy!\r\n" with the message and returns false.
[[nodiscard]] bool SaveReportsToDatabase();

// Asks for a file name (filter as "gui (*.xml)|*.XML", default extension
// "xml") and writes the object's document into it; false when cancelled.
bool SaveObjectToXMLFile(const QObject* object, const QString& filter);
// The five exports in order, each with its own dialog.
void SaveSchemaToFiles();
bool SaveReportsToFile();

// Single-object files (a page or a dataset definition): the document written
// to / read from a file, ignore list "owner", "count". Raise on I/O errors.
void SaveObjectToFile(const QObject* object, const QString& fileName);
void LoadObjectFromFile(QObject* object, const QString& fileName);
