// The translation catalogues: the nineteen locales, the keys each one
// translates, one wording for a text shown in several places, the compiled
// catalogues in the bundle, Qt's loader finding only exact locale names, and
// no drift between the catalogues and the texts the window's sources pass
// through translation.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include "ui_test_support.h"

namespace {

using Key = QPair<QString, QString>;  // context, source text

// The context and source are turned into a Key with QString::fromUtf8 wherever they are compared,
// so both must match the catalogue's context name and source text byte for byte.
struct KeyRow {
  const char* context;
  const char* source;
};

// Kept as a constant because two catalogues leave this key out: ExpectedKeys and
// compiledCatalogueAnswersLikeItsSource recognise the row by comparing its source with this text.
const char kRetryHint[] = "Click Retry to set up the network profile";
// Holds a backslash and the letter n, which the window turns into a line break.
const char kSaveLogsQuestion[] = "Error occurred in an attempt to send.\\nDo you want to save logs as zip to send later ?";
// This text holds a real newline, unlike the escaped one in kSaveLogsQuestion. It is what the
// check that a translation keeps as many '\n' as its source is there for.
const char kNotice[] = "All rights reserved.\nCopyright \u00a9 2025 Morvantine";

// Every catalogue must translate these keys, except where WithoutRetryHint allows. One source may
// appear under several contexts, such as "Cancel" three times, and sharedTextsHaveOneTranslation
// compares those. initTestCase pins the row count at 53, so adding a row means changing that count
// and the 52/53 check in catalogueTranslatesItsKeys as well.
const KeyRow kKeys[] = {
    {"AboutScreenForm", "About"},
    {"AboutScreenForm", "Back"},
    {"AboutScreenForm", "EULA"},
    {"AboutScreenForm", "Privacy Policy"},
    {"AboutScreenForm", "Version %1"},
    {"AboutScreenForm", kNotice},
    {"ConfirmationForm", "Cancel"},
    {"ConfirmationForm", "Delete"},
    {"ConfirmationForm", "Delete Profile?"},
    {"ConfirmationForm2", "Cancel"},
    {"InitialScreenForm", "Don't set it up"},
    {"InitialScreenForm", "Network Profile"},
    {"InitialScreenForm", "Set up network profile"},
    {"MainWindow", "%1 Logs"},
    {"MainWindow", "Application Logs Attached"},
    {"MainWindow", kSaveLogsQuestion},
    {"MainWindow", "The logs could not be saved to %1."},
    {"MainWindow", "The list of network profiles has changed. Please try again."},
    {"MainWindow", "Unable to delete the network profile. Please try again later."},
    {"NoProfilesForm", "Contact your Administrator for provisioning link"},
    {"NoProfilesForm", "No network profiles configured"},
    {"ProcessingScreenForm", "Cancel"},
    {"ProcessingScreenForm", "Retry"},
    {"ProfileItemForm", "Delete"},
    {"ProfileItemForm", "Expires on %1"},
    {"ProfileItemForm", "Last updated: %1"},
    {"ProfileItemForm", "Last updated: %1 days ago"},
    {"ProfileItemForm", "Last updated: %1 weeks ago"},
    {"ProfileItemForm", "Last updated: 1 week ago"},
    {"ProfileItemForm", "Last updated: today"},
    {"ProfileItemForm", "Last updated: yesterday"},
    {"ProfileItemForm", "Refresh"},
    {"ProfileItemForm", "Refresh?"},
    {"ProfileScreenForm", "About"},
    {"ProfileScreenForm", "Network Profiles"},
    {"ProfileScreenForm", "Send Logs"},
    {"ProgressAreaFailedForm", "Attention!"},
    {"ProgressAreaFailedForm", kRetryHint},
    {"ProgressAreaFailedForm", "Error encountered while connecting to server"},
    {"ProgressAreaFailedForm", "Send Logs"},
    {"ProgressAreaForm", "All done. You're good to go!"},
    {"ProgressAreaForm", "Configuring..."},
    {"ProgressAreaForm", "Connecting..."},
    {"ProgressAreaForm", "Downloading..."},
    {"ProgressAreaForm", "Welcome!"},
    {"ProgressAreaForm", "Your Network profile is being provisioned"},
    {"SelfServiceForm", "About"},
    {"SelfServiceForm", "Back"},
    {"SelfServiceForm", "Send Logs"},
    {"SelfServiceItemForm", "Expired"},
    {"StepAreaForm", "Configuring profile"},
    {"StepAreaForm", "Connecting to server"},
    {"StepAreaForm", "Downloading profile"},
};

// Texts that pass through translation but are in no catalogue, so they show
// in English in every locale. A context-less row stands for every context.
const KeyRow kEnglishOnly[] = {
    {"", "Form"},
    {"ButtonPalvineForm", "Button Text"},
    {"ButtonPalvineForm2", "Button Text"},
    {"InitialScreenForm", "%1 wants to set up a network profile to provide you access to your network"},
    {"InitialScreenForm", "Vyx Selvo Networking Palvine"},
};

// The two catalogues whose locales see the retry hint in English.
bool WithoutRetryHint(const QString& locale) {
  // Full locale names are compared, so for example "ar_EG" is not treated as lacking the hint.
  return locale == QLatin1String("ar_SA") || locale == QLatin1String("ru_RU");
}

// Builds the exact key set a catalogue must hold: every kKeys row, minus the retry hint for the
// two locales above, which gives 53 or 52 keys. For a locale with the hint, such as "de_DE", this
// is also the full set of catalogued keys.
QSet<Key> ExpectedKeys(const QString& locale) {
  QSet<Key> keys;
  for (const KeyRow& row : kKeys) {
    if (WithoutRetryHint(locale) && QLatin1String(row.source) == QLatin1String(kRetryHint)) continue;
    keys.insert({QString::fromUtf8(row.context), QString::fromUtf8(row.source)});
  }
  return keys;
}

// One message of a .ts file. type is the type attribute of its translation element, and it is
// empty for a finished translation.
struct Message {
  QString translation;
  QString type;  // "", "unfinished", "obsolete", "vanished"
};

// language comes from the root TS element. messages are keyed by context and source. duplicates
// counts keys seen again, the later message replacing the earlier one. error stays empty when the
// file opened and parsed.
struct Catalogue {
  QString language;
  QMap<Key, Message> messages;
  int duplicates = 0;
  QString error;
};

// Reads a .ts file as a stream, remembering the current context name and source as their elements
// pass. A message is stored only when its end tag is reached, so the code relies on name coming
// before its messages and source before translation, the order lupdate writes them in.
Catalogue ReadTs(const QString& path) {
  Catalogue catalogue;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    catalogue.error = "cannot open " + path;
    return catalogue;
  }
  QXmlStreamReader xml(&file);
  QString context;
  QString source;
  Message message;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const auto name = xml.name();
      if (name == QLatin1String("TS")) {
        catalogue.language = xml.attributes().value("language").toString();
      } else if (name == QLatin1String("name")) {
        context = xml.readElementText();
      } else if (name == QLatin1String("message")) {
        source.clear();
        // Clearing here keeps a message that lacks a source or translation element from inheriting
        // the previous message's text.
        message = Message();
      } else if (name == QLatin1String("source")) {
        source = xml.readElementText();
      } else if (name == QLatin1String("translation")) {
        message.type = xml.attributes().value("type").toString();
        message.translation = xml.readElementText();
      }
    } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
      const Key key{context, source};
      // The check comes before insert because insert overwrites. Three messages with one key give
      // a count of 2.
      if (catalogue.messages.contains(key)) ++catalogue.duplicates;
      catalogue.messages.insert(key, message);
    }
  }
  // On a parse error, the messages read before it stay in the result, so callers check error
  // before trusting them.
  if (xml.hasError()) catalogue.error = xml.errorString();
  return catalogue;
}

QString TsPath(const QString& locale) {
  // PALVINE_UI_SOURCE_DIR must expand to a string literal, since it is joined to the rest of the
  // path at compile time. For "de_DE" this gives the directory followed by
  // /i18n/palvine-ui_de_DE.ts.
  return QStringLiteral(PALVINE_UI_SOURCE_DIR "/i18n/palvine-ui_%1.ts").arg(locale);
}

}  // namespace

class CataloguesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    InitUiResources();
    // Pins the table size so the 52 and 53 expected in catalogueTranslatesItsKeys stay in step
    // with kKeys.
    QCOMPARE(int(std::size(kKeys)), 53);
  }

  // The directory is listed sorted by name and compared as a list. So kCatalogueLocales must
  // already be in that order, and any extra file in the directory fails the test.
  void oneCatalogueSourcePerLocale() {
    QStringList expected;
    for (const char* locale : kCatalogueLocales) expected << QStringLiteral("palvine-ui_%1.ts").arg(locale);
    const QStringList found =
        QDir(QStringLiteral(PALVINE_UI_SOURCE_DIR "/i18n")).entryList(QDir::Files, QDir::Name);
    QCOMPARE(found, expected);
  }

  // The same check for the compiled .qm files that the resource bundle holds under :/i18n.
  void bundleHoldsOneCompiledCataloguePerLocale() {
    QStringList expected;
    for (const char* locale : kCatalogueLocales) expected << QStringLiteral("palvine-ui_%1.qm").arg(locale);
    QCOMPARE(QDir(QStringLiteral(":/i18n")).entryList(QDir::Files, QDir::Name), expected);
  }

  void catalogueTranslatesItsKeys_data() {
    QTest::addColumn<QString>("locale");
    for (const char* locale : kCatalogueLocales) QTest::newRow(locale) << QString(locale);
  }

  void catalogueTranslatesItsKeys() {
    QFETCH(QString, locale);
    const Catalogue catalogue = ReadTs(TsPath(locale));
    QVERIFY2(catalogue.error.isEmpty(), qPrintable(catalogue.error));
    QCOMPARE(catalogue.language, locale);
    QCOMPARE(catalogue.duplicates, 0);

    const QSet<Key> expected = ExpectedKeys(locale);
    // Confirms that ExpectedKeys dropped exactly one key, and only for the two locales without the
    // retry hint.
    QCOMPARE(expected.size(), WithoutRetryHint(locale) ? 52 : 53);
    const QList<Key> keyList = catalogue.messages.keys();
    const QSet<Key> found(keyList.begin(), keyList.end());
    // The log names each missing or extra key before the set comparison below fails.
    for (const Key& key : expected - found) qWarning() << "missing" << key;
    for (const Key& key : found - expected) qWarning() << "unexpected" << key;
    QCOMPARE(found, expected);

    for (auto it = catalogue.messages.cbegin(); it != catalogue.messages.cend(); ++it) {
      const QString& source = it.key().second;
      const QString& translation = it.value().translation;
      const QByteArray where = (it.key().first + " / " + source).toUtf8();
      // Any type at all (unfinished, obsolete or vanished) fails, and the message names the
      // context and source.
      QVERIFY2(it.value().type.isEmpty(), where.constData());
      QVERIFY2(!translation.trimmed().isEmpty(), where.constData());
      // A translation must keep its source's count of each marker: the %1 argument, the escaped
      // backslash-n that the window turns into a line break, and real newlines, of which kNotice
      // has one.
      QVERIFY2(translation.count(QLatin1String("%1")) == source.count(QLatin1String("%1")), where.constData());
      QVERIFY2(translation.count(QLatin1String("\\n")) == source.count(QLatin1String("\\n")), where.constData());
      QVERIFY2(translation.count('\n') == source.count('\n'), where.constData());
    }
    // en_US is exempt because its wording may rightly equal the English source.
    if (locale != QLatin1String("en_US")) {
      // A real translation, not the English text copied over.
      QVERIFY(catalogue.messages.value({"InitialScreenForm", "Set up network profile"}).translation !=
              QLatin1String("Set up network profile"));
    }
  }

  // Runs once per catalogue locale, reusing the same rows.
  void compiledCatalogueAnswersLikeItsSource_data() { catalogueTranslatesItsKeys_data(); }

  void compiledCatalogueAnswersLikeItsSource() {
    QFETCH(QString, locale);
    const Catalogue catalogue = ReadTs(TsPath(locale));
    QTranslator translator;
    // The loader call of the start-up.
    QVERIFY(translator.load(QStringLiteral(":/i18n/palvine-ui_") + locale));
    QCOMPARE(translator.language(), locale);
    for (const KeyRow& row : kKeys) {
      // translate returns an empty string for a key that has no entry. Any other answer must equal
      // the translation read from the .ts source.
      const QString answer = translator.translate(row.context, row.source);
      const Message expected = catalogue.messages.value({row.context, QString::fromUtf8(row.source)});
      if (WithoutRetryHint(locale) && QLatin1String(row.source) == QLatin1String(kRetryHint)) {
        // The hint has no entry in these two catalogues, so the lookup is empty and the window
        // keeps the English text.
        QVERIFY(answer.isEmpty());  // shown in English
      } else {
        QCOMPARE(answer, expected.translation);
      }
    }
    for (const KeyRow& row : kEnglishOnly) {
      // A row with no context is checked under InitialScreenForm only.
      const char* context = *row.context ? row.context : "InitialScreenForm";
      QVERIFY(translator.translate(context, row.source).isEmpty());
    }
    // The title text from the English-only rows is also checked under the MainWindow context.
    QVERIFY(translator.translate("MainWindow", "Vyx Selvo Networking Palvine").isEmpty());
  }

  // One text, one wording: in every catalogue, an English source text that
  // several contexts translate reads the same in each of them, since each such
  // text names one thing wherever it shows (About, Back, Cancel, Delete, Send
  // Logs). Any that differ are listed as one table across the catalogues.
  void sharedTextsHaveOneTranslation() {
    // One row of the failure table. readings lists each distinct translation together with the
    // contexts that give it.
    struct Row {
      QString locale, source, readings;
    };
    QList<Row> differing;
    for (const char* locale : kCatalogueLocales) {
      const Catalogue catalogue = ReadTs(TsPath(locale));
      QVERIFY2(catalogue.error.isEmpty(), qPrintable(catalogue.error));
      // source text -> translation -> the contexts giving it
      QMap<QString, QMap<QString, QStringList>> bySource;
      // Groups messages by English source. For example, "Cancel" in three contexts gives three
      // context names in total; if all three translate it alike, the inner map holds one entry.
      for (auto it = catalogue.messages.cbegin(); it != catalogue.messages.cend(); ++it)
        bySource[it.key().second][it.value().translation] << it.key().first;
      int shared = 0;
      for (auto source = bySource.cbegin(); source != bySource.cend(); ++source) {
        int contexts = 0;
        for (const QStringList& given : source.value()) contexts += given.size();
        // A source used in only one context has nothing to agree with.
        if (contexts < 2) continue;
        ++shared;
        // A single translation across two or more contexts is the passing case.
        if (source.value().size() == 1) continue;
        QStringList readings;
        for (auto reading = source.value().cbegin(); reading != source.value().cend(); ++reading)
          readings << "\"" + reading.key() + "\" (" + reading.value().join(", ") + ")";
        differing.append({locale, source.key(), readings.join(" / ")});
      }
      // Not a pass by finding nothing to compare.
      QVERIFY2(shared > 0, locale);
    }
    if (differing.isEmpty()) return;
    // The header row is added before the widths are measured, so the columns fit the headers too.
    differing.prepend({"catalogue", "source", "translations (contexts)"});
    int localeWidth = 0, sourceWidth = 0;
    for (const Row& row : differing) {
      localeWidth = qMax(localeWidth, row.locale.size());
      sourceWidth = qMax(sourceWidth, row.source.size());
    }
    QStringList table;
    for (const Row& row : differing)
      table << row.locale.leftJustified(localeWidth) + " | " + row.source.leftJustified(sourceWidth) + " | " +
                   row.readings;
    // The test fails once with the whole table for every catalogue, instead of stopping at the
    // first locale that differs.
    QFAIL(qPrintable("source texts translated differently by context:\n" + table.join('\n')));
  }

  // Qt's loader shortens a missing name at "_" and "."; only the full locale
  // names exist, so another country of the same language loads nothing.
  void onlyExactLocaleNamesLoad_data() {
    // A false row also shows that no shortened name, such as palvine-ui_de, exists in the bundle;
    // otherwise the loader's shortening would find it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("loads");
    QTest::newRow("de_DE") << "de_DE" << true;
    QTest::newRow("ar_SA") << "ar_SA" << true;
    QTest::newRow("de_AT") << "de_AT" << false;
    QTest::newRow("en_GB") << "en_GB" << false;
    QTest::newRow("ar_EG") << "ar_EG" << false;
    QTest::newRow("pt_PT") << "pt_PT" << false;
    QTest::newRow("zh_TW") << "zh_TW" << false;
    QTest::newRow("C") << "C" << false;
    QTest::newRow("de") << "de" << false;
  }

  void onlyExactLocaleNamesLoad() {
    QFETCH(QString, name);
    QFETCH(bool, loads);
    QTranslator translator;
    // load reports whether any file was found for the name.
    QCOMPARE(translator.load(QStringLiteral(":/i18n/palvine-ui_") + name), loads);
  }

  // Every text the sources pass through translation is either in the
  // catalogues or one of the English-only texts, and every catalogue key of a
  // context the sources define is still used there.
  void cataloguesMatchTheSources() {
    // Runs lupdate over the window's sources into a temporary .ts file, then reads it with the
    // same ReadTs parser.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString extracted = work.filePath("sources.ts");
    // -no-obsolete keeps texts that are no longer used out of the extracted file, and -locations
    // none leaves out file positions.
    QStringList arguments{"-silent", "-no-obsolete", "-locations", "none"};
    const QDir sources(QStringLiteral(PALVINE_UI_SOURCE_DIR));
    // Only files directly in the source directory are passed, not those in its subdirectories.
    for (const QString& name : sources.entryList({"*.h", "*.cpp", "*.ui"}, QDir::Files, QDir::Name)) {
      arguments << sources.filePath(name);
    }
    arguments << "-ts" << extracted;
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    lupdate.start(QStringLiteral(PALVINE_LUPDATE), arguments);
    // If lupdate takes longer than 60 seconds, the check fails.
    QVERIFY(lupdate.waitForFinished(60000));
    QCOMPARE(lupdate.exitStatus(), QProcess::NormalExit);
    QCOMPARE(lupdate.exitCode(), 0);

    const Catalogue fromSources = ReadTs(extracted);
    QVERIFY2(fromSources.error.isEmpty(), qPrintable(fromSources.error));
    QVERIFY(!fromSources.messages.isEmpty());

    // de_DE keeps the retry hint, so this is the full set of 53 catalogued keys.
    const QSet<Key> catalogued = ExpectedKeys(QStringLiteral("de_DE"));
    QSet<QString> contexts;
    QStringList drift;
    for (const Key& key : fromSources.messages.keys()) {
      contexts.insert(key.first);
      bool englishOnly = false;
      for (const KeyRow& row : kEnglishOnly) {
        // A row with no context matches its source in any context, and a row with a context
        // matches only there.
        englishOnly |= (!*row.context || key.first == QLatin1String(row.context)) &&
                       key.second == QString::fromUtf8(row.source);
      }
      if (!catalogued.contains(key) && !englishOnly) drift << "not in the catalogues: " + key.first + " / " + key.second;
    }
    // A key is checked the other way only when lupdate found its context. A context missing from
    // the sources entirely therefore reports none of its keys.
    for (const Key& key : catalogued) {
      if (contexts.contains(key.first) && !fromSources.messages.contains(key)) {
        drift << "no longer in the sources: " + key.first + " / " + key.second;
      }
    }
    QVERIFY2(drift.isEmpty(), qPrintable(drift.join('\n')));
    // Shows the extraction reached a context the catalogues use, so an empty drift list is not a
    // pass by finding nothing.
    QVERIFY(contexts.contains("InitialScreenForm"));
  }
};

// Creates the application and runs each private slot in turn, with initTestCase first.
QTEST_MAIN(CataloguesTest)
#include "catalogues_test.moc"
