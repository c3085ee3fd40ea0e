// Send Logs with the real engine in a temporary HOME: the archive handed to
// the mail tool exists and holds the application's log.
#include <zip.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "log_sender_support.h"
#include "logsender.h"
#include "palvine.h"

namespace {

// Entry name -> content of a ZIP archive, read with libzip.
QMap<QString, QByteArray> ReadZip(const QString& path) {
  QMap<QString, QByteArray> entries;
  int error = 0;
  // ZIP_CHECKCONS has libzip check the archive's consistency on open; an archive that fails to
  // open yields an empty map, so the checks below fail with no keys listed.
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!archive) return entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t info;
    // An entry whose stat fails is skipped, and reading goes on with the next index.
    if (zip_stat_index(archive, i, 0, &info) != 0) continue;
    QByteArray content(static_cast<int>(info.size), '\0');
    if (zip_file_t* file = zip_fopen_index(archive, i, 0)) {
      // A short read leaves the entry present but empty, so a content check on it fails instead of
      // matching partial data.
      if (zip_fread(file, content.data(), info.size) != static_cast<zip_int64_t>(info.size)) content.clear();
      zip_fclose(file);
    }
    entries.insert(QString::fromUtf8(info.name), content);
  }
  zip_close(archive);
  return entries;
}

}  // namespace

class SendLogsEndToEndTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir mHome;

 private slots:
  void initTestCase() {
    QVERIFY(mHome.isValid());
    // HOME points at the temporary folder, so the log folder and the archive path checked below
    // both sit inside it.
    qputenv("HOME", QFile::encodeName(mHome.path()));
    QVERIFY(QDir(mHome.path()).mkpath(".selvo-palvine"));
    QVERIFY(Lib_LogInit("ui", QFile::encodeName(mHome.filePath(".selvo-palvine")).constData()));
  }

  void cleanupTestCase() { Lib_LogClose(); }

  void attachedArchiveHoldsTheLog() {
    const QString tool = mHome.filePath("mail");
    QVERIFY(WriteFakeMailProgram(tool, 0, false, false));
    LogSender::mailProgram = tool;
    // Logged before the send, so the archive taken afterwards has to contain this line.
    Lib_Log("mainwindow", __LINE__, "before the send", 0);

    LogSender sender;
    QSignalSpy finished(&sender, &LogSender::finished);
    QVERIFY(sender.send());
    // The send runs outside this slot; the spy waits up to 20 seconds for its single finished
    // signal.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);

    const QStringList arguments = FakeMailArguments(tool);
    // The fake program records its arguments: two flags, then the archive path, seven in all.
    QCOMPARE(arguments.size(), 7);
    QCOMPARE(arguments.mid(0, 2), (QStringList{"--utf8", "--attach"}));
    const QString attached = arguments.at(2);
    QCOMPARE(attached, mHome.filePath("SelvoPalvineLogs.zip"));
    QVERIFY(QFileInfo(attached).isFile());  // mailed: it stays for the mail program
    const QMap<QString, QByteArray> entries = ReadZip(attached);
    // On failure the message lists the entry names that were found.
    QVERIFY2(entries.contains(".selvo-palvine/ui.log"), qPrintable(QStringList(entries.keys()).join(", ")));
    QVERIFY(entries.value(".selvo-palvine/ui.log").contains("before the send"));

    // The outcome reaches the same log.
    QFile log(mHome.filePath(".selvo-palvine/ui.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(text.contains("Success"));
    QVERIFY(text.contains("Send Log succeeded"));
  }
};

QTEST_MAIN(SendLogsEndToEndTest)
#include "send_logs_test.moc"
