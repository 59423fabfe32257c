/*
 * Turns report template bytes into a template object and back, and reads nothing into an object
 * until the whole document has passed checked(). That check goes from cheap to costly: binary
 * signatures, XML parsing, format marker, version, then a recursive look-up of the object classes.
 * The look-up needs the classes registered, so both entry points do that first.
 */
#include "reports/template/KvReportTemplateBytes.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/xml/KvXmlElement.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/report/template/TKvReportTemplate.h"

namespace {

// Text for the brackets of the refusal message: at most 40 bytes, with control characters shown as
// a question mark and line breaks folded to spaces. The cut may split a multi-byte character,
// which fromUtf8 replaces instead of failing.
QString describe(const QByteArray& bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x78) return QStringLiteral("dane skompresowane");
  if (bytes.startsWith("\x1f\x8b")) return QStringLiteral("dane skompresowane");
  QByteArray head = bytes.left(40);
  for (char& c : head)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r' && c != '\t') c = '?';
  return QString::fromUtf8(head).simplified();
}

[[noreturn]] void refuse(const QByteArray& bytes) {
  throw EKvException(
      QStringLiteral("Nieobsługiwany format szablonu raportu [%1]: szablon pochodzi z innego programu lub jest uszkodzony")
          .arg(describe(bytes)));
}

const KvXmlElement* child(const KvXmlElement& e, const char* name) {
  for (const auto& c : e.children)
    if (c.name == QLatin1String(name)) return &c;
  return nullptr;
}

// Every listed object's class must be known before anything is read.
void checkClasses(const KvXmlElement& e, const QString& owner) {
  // An Item with a Type hands its own name down as owner; other elements pass on the one they
  // received. An unknown class nested in an Item named Memo1 is thus reported as being in Memo1.
  for (const KvXmlElement& c : e.children) {
    const bool entry = c.name.startsWith(QLatin1String("Item"));
    const QString* type = c.Attribute(u"Type");
    QString name = owner;
    if (entry && type) {
      if (!KvClassRegistry::Find(*type))
        throw EKvException(QStringLiteral("Nieznana klasa obiektu raportu [%1] w obiekcie [%2]").arg(*type, owner));
      const KvXmlElement* n = child(c, "Name");
      name = n && !n->text.isEmpty() ? n->text : *type;
    }
    checkClasses(c, name);
  }
}

// A first byte 0x78 counts as a compression header only when both bytes, read as one big-endian
// number, divide by 31: 0x789C is 30876 = 31 * 996 and is refused, while 0x7879 is 30841 and goes
// on to the parser.
KvXmlElement checked(const QByteArray& bytes) {
  // Binary bytes (compressed, images, other programs' stores) never parse
  // as our document; a NUL or a compression header says so before parsing.
  if (bytes.contains('\0') || bytes.startsWith("\x1f\x8b") ||
      (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x78 &&
       ((static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1])) % 31 == 0))
    refuse(bytes);
  KvXmlElement root;
  try {
    root = KvXmlParse(bytes);
  } catch (const EKvError&) {
    refuse(bytes);
  }
  const KvXmlElement* marker = child(root, "Format");
  if (root.name != QLatin1String("Root") || !marker || marker->text != TKvReportTemplate::FormatMarker())
    refuse(bytes);
  const KvXmlElement* version = child(root, "FormatVersion");
  bool ok = false;
  const int v = version ? version->text.trimmed().toInt(&ok) : 0;
  if (!ok) refuse(bytes);
  if (v > TKvReportTemplate::CurrentVersion)
    throw EKvException(QStringLiteral("Szablon raportu ma wersję %1, a ten program czyta szablony do wersji %2")
                           .arg(v)
                           .arg(TKvReportTemplate::CurrentVersion));
  // Runs after the version test, so a newer template is reported as newer and not by a class this
  // program does not know.
  checkClasses(root, QStringLiteral("Root"));
  return root;
}

}  // namespace

void KvCheckReportTemplate(const QByteArray& bytes) {
  KvRegisterReportTemplateClasses();
  if (!bytes.isEmpty()) checked(bytes);
}

std::unique_ptr<TKvReportTemplate> KvLoadReportTemplate(const QByteArray& bytes) {
  // The check looks classes up: they are known before it, in any process.
  KvRegisterReportTemplateClasses();
  if (bytes.isEmpty()) return std::unique_ptr<TKvReportTemplate>(TKvReportTemplate::CreateNew());
  const KvXmlElement root = checked(bytes);
  auto report = std::make_unique<TKvReportTemplate>();
  TKvXMLStreamer streamer;
  streamer.ReadObject(report.get(), root);
  return report;
}

QByteArray KvSaveReportTemplate(const TKvReportTemplate& report) {
  TKvXMLStreamer streamer;
  return streamer.ToXml(&report);
}
