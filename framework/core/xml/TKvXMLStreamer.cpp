/*
 * Turns an object's properties into XML and applies such XML to an object that already exists,
 * both by walking the property metadata rather than the document. Writing goes from WriteObject
 * through writeProperty to writeClassProperty, which calls WriteObject again for nested objects;
 * reading mirrors this with ReadObject, readProperty and readClassProperty. Values at their
 * default are mostly left out, and reading leaves a property without an element alone, so a full
 * round trip needs a target that starts with its defaults. Failures in some steps go through
 * offering, whose aborted_ flag is shared by the whole nested read and reset by FromXml and
 * Deserialize.
 */
#include "framework/core/xml/TKvXMLStreamer.h"

#include "framework/core/KvCoreClasses.h"
#include "framework/core/KvExceptions.h"
#include "framework/core/KvText.h"
#include "platform/base/meta/IKvObjectList.h"
#include "framework/core/xml/KvXmlElement.h"
#include "framework/core/xml/KvXmlWriter.h"
#include "platform/base/KvUiService.h"
#include "platform/base/KvVariant.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/base/meta/KvMetaInfo.h"
#include "platform/base/meta/TCollection.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QIODevice>
#include <QtCore/QMetaEnum>
#include <QtCore/QThread>

#include <algorithm>
#include <memory>

namespace {

// Classes whose element stays empty when written (exact classes only).
bool writtenEmpty(const QObject* value) {
  const char* cn = value->metaObject()->className();
  return qstrcmp(cn, "TKvCustomPageLink") == 0 || qstrcmp(cn, "TKvGUIMenuFavorites") == 0;
}

QObject* objectOf(const QVariant& v) {
  // The flag check comes first because constData is reinterpreted as a QObject pointer, which
  // holds only for a pointer type.
  if (!(v.metaType().flags() & QMetaType::PointerToQObject)) return nullptr;
  return *static_cast<QObject* const*>(v.constData());
}

// "Item", "item7", "ItemX" are list entries; "ItemClass" is not.
bool isItemElement(const QString& name) {
  // The digits are not read: entries keep document order, and Item7 before Item2 stays that way.
  return name.size() >= 4 && name.startsWith(QLatin1String("item"), Qt::CaseInsensitive) &&
         name.compare(QLatin1String("ItemClass"), Qt::CaseInsensitive) != 0;
}

QByteArray itemName(int index) { return "Item" + QByteArray::number(index); }

// Compares like the property order: ASCII letters folded to upper case.
int foldedCompare(QStringView a, QByteArrayView b) {
  // Folding to upper case matters for the underscore (5F), which lies after Z (5A) but before a
  // (61): AAB sorts before A_B here and would sort after it in lower case.
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t x = a[i].unicode();
    char16_t y = static_cast<unsigned char>(b[i]);
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int foldedCompare(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t x = a[i].unicode(), y = b[i].unicode();
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Finds the first child of a property's name. Properties are asked in the
// stored order; a document whose children follow that order without repeats
// (every document the writer made) is walked once, any other is searched.
class ChildFinder {
 public:
  explicit ChildFinder(const KvXmlElement& e) : e_(e) {
    const auto& c = e.children;
    // Strictly ascending, so two names equal but for case also count as out of order and switch to
    // the search.
    for (size_t i = 1; i < c.size() && ordered_; ++i) ordered_ = foldedCompare(c[i - 1].name, c[i].name) < 0;
  }
  // In the ordered walk the cursor never goes back, so names have to be asked in ascending folded
  // order and each at most once. With children B and D, asking A leaves the cursor on B, asking C
  // moves it to D and returns nothing, and asking D then finds it.
  const KvXmlElement* find(const QByteArray& name) {
    const auto& c = e_.children;
    if (ordered_) {
      while (cursor_ < c.size() && foldedCompare(c[cursor_].name, name) < 0) ++cursor_;
      // Matching is exact on case although the order is folded.
      if (cursor_ < c.size() && c[cursor_].name == QLatin1StringView(name)) return &c[cursor_++];
      return nullptr;
    }
    for (const auto& child : c)
      if (child.name == QLatin1StringView(name)) return &child;
    return nullptr;
  }

 private:
  const KvXmlElement& e_;
  bool ordered_ = true;
  size_t cursor_ = 0;
};

[[noreturn]] void badType(const char* word, const KvPropInfo& p) {
  throw EKvException(QStringLiteral("%1 typ [%2 %3]")
                         .arg(QString::fromLatin1(word), KvMetaInfo::KindName(p.kind), p.typeName));
}

[[noreturn]] void badValue(const KvPropInfo& p, const QString& text) {
  throw EKvException(QStringLiteral("Błędna wartość [%1 %2 %3]").arg(KvMetaInfo::KindName(p.kind), p.typeName, text));
}

std::optional<qint64> enumValue(const KvPropInfo& p, const QString& text) {
  // A bool has no enumerator to search, so its two words are handled here.
  if (p.property.metaType().id() == QMetaType::Bool) {
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return 1;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return 0;
    return std::nullopt;
  }
  const QMetaEnum e = p.property.enumerator();
  for (int i = 0; i < e.keyCount(); ++i)
    if (text.compare(QLatin1String(e.key(i)), Qt::CaseInsensitive) == 0) return e.value(i);
  return std::nullopt;
}

void writeValue(QObject* object, const KvPropInfo& p, const QVariant& v) {
  if (!p.property.isWritable()) return;  // read-only: nothing to assign
  p.property.write(object, v);
}

}  // namespace

TKvXMLStreamer::TKvXMLStreamer(QObject* owner) : QObject(owner) { KvRegisterCoreClasses(); }

TKvXMLStreamer::TKvXMLStreamer(QObject* owner, const QStringList& ignoreProperties) : QObject(owner) {
  KvRegisterCoreClasses();
  SetIgnoreProperties(ignoreProperties);
}

TKvXMLStreamer::~TKvXMLStreamer() = default;

void TKvXMLStreamer::SetIgnoreProperties(const QStringList& names) {
  ignore_ = names;
  ignoreFolded_.clear();
  // Folded once here so that ignored needs one hash lookup per property.
  for (const QString& n : names) ignoreFolded_.insert(n.toLower());
}

const QString& TKvXMLStreamer::ContinueQuestion() {
  static const QString q = QStringLiteral("Wystąpił błąd, kontynuować?\r\n");
  return q;
}

bool TKvXMLStreamer::ignored(const QByteArray& name) const {
  return !ignoreFolded_.isEmpty() && ignoreFolded_.contains(QString::fromLatin1(name).toLower());
}

// ---- writing ---------------------------------------------------------------

void TKvXMLStreamer::Serialize(const QObject* object, QIODevice* stream, KvStreamMode mode) {
  if (!object) throw EKvException(QStringLiteral("Brak obiektu do zapisania"));
  if (!stream) throw EKvException(QStringLiteral("Brak strumienia do zapisu"));
  auto& ui = KvUiService::instance();
  const bool wait = mode == KvStreamMode::WaitWindow;
  const int token = wait ? ui.waitBegin(QString(), false) : 0;
  QByteArray xml;
  try {
    // The whole document is built in memory first, so an object that fails to write leaves the
    // stream untouched.
    xml = ToXml(object);
  } catch (...) {
    if (wait) ui.waitEnd(token);
    throw;
  }
  if (wait) ui.waitEnd(token);
  // A short write also counts as failure; bytes already written stay in the stream.
  if (stream->write(xml) != xml.size())
    throw EKvException(QStringLiteral("Nie udało się zapisać dokumentu XML: %1").arg(stream->errorString()));
}

QByteArray TKvXMLStreamer::ToXml(const QObject* object) { return ToXml(object, KvXmlChars::Exact); }

QByteArray TKvXMLStreamer::ToXml(const QObject* object, KvXmlChars chars) {
  if (!object) throw EKvException(QStringLiteral("Brak obiektu do zapisania"));
  KvXmlWriter w(chars);
  w.StartElement("Root");
  WriteObject(object, w);
  w.EndElement();
  return w.Finish();
}

void TKvXMLStreamer::WriteObject(const QObject* object, KvXmlWriter& w) {
  // A null list entry therefore ends up as an empty element.
  if (!object) return;
  for (const KvPropInfo& p : KvMetaInfo::Properties(object->metaObject())) {
    if (ignored(p.name)) continue;
    writeProperty(object, p, w);
  }
}

void TKvXMLStreamer::writeProperty(const QObject* object, const KvPropInfo& p, KvXmlWriter& w) {
  // The stored test decides only for objects and unassigned variants; the other kinds go by
  // default or emptiness.
  const bool stored = KvMetaInfo::IsStored(object, p);
  if (p.isObject()) {
    // An object whose stored test answers no counts as default.
    if (stored) writeClassProperty(object, p, w);
    return;
  }
  const QVariant v = p.property.read(object);
  auto element = [&](const QString& text) {
    w.StartElement(p.name);
    w.Text(text);
    w.EndElement();
  };
  // Ordinals are written when they differ from the declared default (always
  // without one).
  auto atDefault = [&] { return p.hasDefault && KvMetaInfo::OrdinalOf(p, v) == p.defaultOrdinal; };
  switch (p.kind) {
    case KvPropKind::Integer:
    case KvPropKind::Int64: {
      if (atDefault()) return;
      const qint64 value = v.toLongLong();
      // A value with a symbolic name is written as that name, any other as digits; readProperty
      // tries them in the same order.
      if (const KvIdentMap* m = KvMetaInfo::IdentMap(p.typeName))
        if (auto ident = m->toIdent(value)) return element(*ident);
      return element(QString::number(value));
    }
    case KvPropKind::Char:
    case KvPropKind::WChar:
      if (atDefault()) return;
      return element(QString(QChar(static_cast<char16_t>(KvMetaInfo::OrdinalOf(p, v)))));
    case KvPropKind::Enumeration: {
      if (atDefault()) return;
      const qint64 value = KvMetaInfo::OrdinalOf(p, v);
      if (v.metaType().id() == QMetaType::Bool) return element(value ? QStringLiteral("True") : QStringLiteral("False"));
      const char* key = p.property.enumerator().valueToKey(static_cast<int>(value));
      return element(key ? QString::fromLatin1(key) : QString::number(value));
    }
    case KvPropKind::Set:
      if (atDefault()) return;
      return element(KvMetaInfo::SetToText(p.property.enumerator(), KvMetaInfo::OrdinalOf(p, v)));
    case KvPropKind::Float: {
      const double value = v.toDouble();
      // Zero, also negative zero, counts as the default here; p.hasDefault is not consulted.
      if (value == 0) return;
      return element(KvXmlFloatToStr(value));
    }
    case KvPropKind::String: {
      const QString text = v.metaType().id() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
      if (text.isEmpty()) return;
      return element(text);
    }
    case KvPropKind::Variant: {
      const QVariant value = v.metaType().id() == QMetaType::QVariant ? v.value<QVariant>() : v;
      if (!stored && kvIsUnassigned(value)) return;
      // The marker stands for null on reading too; the type of other values is not recorded, so
      // they come back as strings.
      return element(kvIsNull(value) ? QStringLiteral("(NULL)") : KvXmlVarToStr(value));
    }
    default: badType("błędny", p);
  }
}

void TKvXMLStreamer::writeClassProperty(const QObject* object, const KvPropInfo& p, KvXmlWriter& w) {
  const QVariant v = p.property.read(object);
  if (p.kind == KvPropKind::StringList) {
    const QStringList lines = v.toStringList();
    // Unlike a null object, an empty list still gets an element, and reading that element replaces
    // the target's lines.
    w.StartElement(p.name);
    w.Attribute("Type", p.typeName);
    if (!lines.isEmpty()) w.Text(KvStringsText(lines));
    w.EndElement();
    return;
  }
  const QObject* value = objectOf(v);
  if (!value) return;
  w.StartElement(p.name);
  w.Attribute("Type", p.typeName);
  // Collections and lists write their entries only, not properties of their own. Collection items
  // need no Type because Add creates them on reading.
  if (auto* collection = qobject_cast<const TCollection*>(value)) {
    for (int i = 0; i < collection->Count(); ++i) {
      w.StartElement(itemName(i));
      WriteObject(collection->Items(i), w);
      w.EndElement();
    }
  } else if (auto* list = dynamic_cast<const IKvObjectList*>(value)) {
    for (int i = 0; i < list->ObjectCount(); ++i) {
      const QObject* entry = list->ObjectAt(i);
      w.StartElement(itemName(i));
      // The type name is what AddStreamedObject gets on reading; a null entry has none but keeps
      // its index.
      if (entry) w.Attribute("Type", QString::fromLatin1(entry->metaObject()->className()));
      WriteObject(entry, w);
      w.EndElement();
    }
  } else if (!writtenEmpty(value)) {
    WriteObject(value, w);
  }
  w.EndElement();
}

// ---- reading ---------------------------------------------------------------

void TKvXMLStreamer::Deserialize(QObject* object, QIODevice* stream, KvStreamMode mode) {
  if (!object) throw EKvException(QStringLiteral("Brak obiektu do odczytania"));
  if (!stream) throw EKvException(QStringLiteral("Brak strumienia do odczytu"));
  const QByteArray data = stream->readAll();
  const bool onGuiThread = !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
  // Off the GUI thread the wait window is not used, whatever the mode asks.
  if (mode == KvStreamMode::Blocking || !onGuiThread) {
    FromXml(object, data);
    return;
  }
  // Parse on a worker while the wait window breathes; apply here.
  auto& ui = KvUiService::instance();
  const int token = ui.waitBegin(QString(), false);
  KvXmlElement root;
  std::exception_ptr error;
  // The worker touches only data, root and error, and this thread leaves them alone until wait
  // reports the end, so no lock is needed. Exceptions cannot cross a thread by themselves, so they
  // are carried over in error.
  std::unique_ptr<QThread> worker(QThread::create([&] {
    try {
      root = KvXmlParse(data);
    } catch (...) {
      error = std::current_exception();
    }
  }));
  worker->start();
  while (!worker->wait(QDeadlineTimer(0))) ui.waitPump(token, 20);
  try {
    if (error) std::rethrow_exception(error);
    // A No in an earlier read would otherwise suppress the questions in this one. ReadObject
    // cannot reset the flag itself because it recurses.
    aborted_ = false;
    ReadObject(object, root);
  } catch (...) {
    ui.waitEnd(token);
    throw;
  }
  ui.waitEnd(token);
}

void TKvXMLStreamer::FromXml(QObject* object, QByteArrayView xml) {
  if (!object) throw EKvException(QStringLiteral("Brak obiektu do odczytania"));
  const KvXmlElement root = KvXmlParse(xml);
  aborted_ = false;
  ReadObject(object, root);
}

// A failed step is not repeated or undone: Yes continues after it, with what it already assigned
// left in place. Steps nest, so a bad enumeration inside a collection item is asked about by the
// inner call; on No it throws, and the outer calls see aborted_ and pass the exception up without
// asking again.
void TKvXMLStreamer::offering(const std::function<void()>& step) {
  std::exception_ptr error;
  QString message;
  try {
    step();
    return;
  } catch (const EKvError& e) {
    if (aborted_) throw;
    error = std::current_exception();
    message = e.message();
  }
  // The question may pump events: never inside the handler.
  const TModalResult answer = KvUiService::instance().messageDialog(
      ContinueQuestion() + message, mtError, kvButtons({mbYes, mbNo}), mbYes);
  if (answer == mrYes) return;
  aborted_ = true;
  std::rethrow_exception(error);
}

void TKvXMLStreamer::ReadObject(QObject* object, const KvXmlElement& element) {
  if (!object) return;
  ChildFinder children(element);
  // Elements matching no property are passed over, and values are assigned in metadata order, not
  // document order.
  for (const KvPropInfo& p : KvMetaInfo::Properties(object->metaObject())) {
    if (ignored(p.name)) continue;
    const KvXmlElement* e = children.find(p.name);
    if (!e) continue;
    readProperty(object, p, *e);
  }
}

void TKvXMLStreamer::readProperty(QObject* object, const KvPropInfo& p, const KvXmlElement& e) {
  const QString& text = e.text;
  switch (p.kind) {
    case KvPropKind::Integer: {
      std::optional<qint64> value;
      if (const KvIdentMap* m = KvMetaInfo::IdentMap(p.typeName)) value = m->fromIdent(text);
      if (!value) {
        bool ok = false;
        const qint64 n = text.trimmed().toLongLong(&ok);
        if (ok) value = n;
      }
      // Unreadable or unknown text leaves the property as it is, where Int64 throws.
      if (!value) return;
      // A number the property cannot hold is not one of its values either.
      const QVariant v = KvMetaInfo::VariantOfOrdinal(p, *value);
      // The value is converted and read back: if a one-byte property made 44 of 300, the two would
      // differ and nothing would be written.
      if (KvMetaInfo::OrdinalOf(p, v) == *value) writeValue(object, p, v);
      return;
    }
    case KvPropKind::Int64: {
      bool ok = false;
      const qint64 n = text.trimmed().toLongLong(&ok);
      if (!ok) throw EKvConvertError(QStringLiteral("'%1' nie jest poprawną liczbą całkowitą").arg(text));
      writeValue(object, p, KvMetaInfo::VariantOfOrdinal(p, n));
      return;
    }
    case KvPropKind::Char:
      // One UTF-16 unit only; a character needing a surrogate pair has size 2 and is skipped.
      if (text.size() == 1) writeValue(object, p, KvMetaInfo::VariantOfOrdinal(p, text.at(0).unicode()));
      return;
    case KvPropKind::Enumeration:
      // The throw stays inside the step so that the user can skip one bad value and go on with the
      // next property.
      offering([&] {
        const auto value = enumValue(p, text);
        if (!value) badValue(p, text);
        writeValue(object, p, KvMetaInfo::VariantOfOrdinal(p, *value));
      });
      return;
    case KvPropKind::Set:
      offering([&] {
        const auto value = KvMetaInfo::SetFromText(p.property.enumerator(), text);
        if (!value) badValue(p, text);
        writeValue(object, p, KvMetaInfo::VariantOfOrdinal(p, *value));
      });
      return;
    case KvPropKind::Float: {
      const auto value = KvXmlStrToFloat(text);
      if (!value) throw EKvConvertError(QStringLiteral("'%1' nie jest poprawną wartością zmiennoprzecinkową").arg(text));
      writeValue(object, p, QVariant(*value));
      return;
    }
    case KvPropKind::String: {
      QString probe = text;
      // Text made up of nothing but CR LF pairs counts as empty and is not assigned. The test
      // works on a copy, so a value such as a word followed by CR LF keeps its break.
      if (probe.remove(QLatin1String("\r\n")).isEmpty()) return;
      if (p.property.metaType().id() == QMetaType::QByteArray) writeValue(object, p, text.toUtf8());
      else writeValue(object, p, text);
      return;
    }
    case KvPropKind::Variant:
      writeValue(object, p, text == QLatin1String("(NULL)") ? kvNull() : QVariant(text));
      return;
    case KvPropKind::Class:
    case KvPropKind::StringList: readClassProperty(object, p, e); return;
    default: badType("Błędny", p);
  }
}

void TKvXMLStreamer::readClassProperty(QObject* object, const KvPropInfo& p, const KvXmlElement& e) {
  if (p.kind == KvPropKind::StringList) {
    writeValue(object, p, KvStringsFromText(e.text));
    return;
  }
  QObject* value = objectOf(p.property.read(object));
  if (!value) {
    // The property stays nil; the document is still read into an object of
    // the named class, which is then freed.
    const QString* type = e.Attribute(u"Type");
    if (type && *type != QLatin1String("TKvCustomPageLink"))
      offering([&] {
        // Created without a parent, so unique_ptr is the sole owner. Reading into it brings up
        // errors in the element although the result is dropped.
        std::unique_ptr<QObject> created(KvClassRegistry::Create(*type, nullptr));
        ReadObject(created.get(), e);
      });
    return;
  }
  if (auto* collection = qobject_cast<TCollection*>(value)) {
    // Clear and the refill run inside one update bracket, and the handler closes it when No or
    // another error ends the read.
    collection->BeginUpdate();
    try {
      collection->Clear();
      for (const KvXmlElement& child : e.children) {
        if (!isItemElement(child.name)) continue;
        // Added outside the step, so after Yes a partly read item stays in the collection.
        TCollectionItem* item = collection->Add();
        offering([&] { ReadObject(item, child); });
      }
    } catch (...) {
      collection->EndUpdate();
      throw;
    }
    collection->EndUpdate();
    return;
  }
  if (auto* list = dynamic_cast<IKvObjectList*>(value)) {
    list->ClearObjects();
    for (const KvXmlElement& child : e.children) {
      if (!isItemElement(child.name)) continue;
      // Creation belongs to the step here, so after Yes an entry that could not be created is just
      // left out.
      auto step = [&] {
        const QString* type = child.Attribute(u"Type");
        QObject* entry = list->AddStreamedObject(type ? *type : QString());
        ReadObject(entry, child);
      };
      if (list->OffersContinueQuestion()) offering(step);
      else step();
    }
    return;
  }
  // A plain nested object is filled in place; the owner's property is not assigned.
  ReadObject(value, e);
}
