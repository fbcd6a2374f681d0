// The PostgreSQL report target as a database administrator writes it: the URI taken apart the
// way libpq reads it, then a real server from Debian's postgresql package (started here in a
// temporary folder, as an unprivileged user when the test runs as root) reached over its Unix
// socket and over TCP with TLS, the password from PGPASSWORD or ~/.pgpass.

#include "batch/BatchReport.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <memory>
#include <unistd.h>

namespace {

const char *const Password = "line-secret";

// Runs a server tool (as nobody when root); the error output when it fails.
QString RunTool(const QString &program, const QStringList &args)
{
    QStringList command = QStringList{program} + args;
    if (::geteuid() == 0)
        command = QStringList{"runuser", "-u", "nobody", "--"} + command;
    QProcess p;
    p.start(command.takeFirst(), command);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + ": " + QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}

void WriteFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

} // namespace

class TestBatchReport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_bin;  // the server's tools; empty when the server is not installed
    QString m_port; // TCP port; the socket lies in m_dir

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("expected"); // host, port, user, database, options
        QTest::addColumn<QString>("error");        // a part of the reason when refused
        QTest::newRow("tcp") << "postgresql://line@dbhost:5433/production"
                             << QStringList{"dbhost", "5433", "line", "production", ""} << "";
        QTest::newRow("libpq's defaults")
            << "postgres://" << QStringList{"", "-1", "", "", ""} << "";
        QTest::newRow("socket folder in the query")
            << "postgresql:///production?host=/run/postgresql"
            << QStringList{"/run/postgresql", "-1", "", "production", ""} << "";
        QTest::newRow("percent-encoded socket folder, user and database")
            << "postgresql://l%40ne@%2Frun%2Fpostgresql:5432/prod%20db"
            << QStringList{"/run/postgresql", "5432", "l@ne", "prod db", ""} << "";
        QTest::newRow("query keys override the parts")
            << "postgresql://a@h1:1/d1?host=h2&port=2&user=b&dbname=d2"
            << QStringList{"h2", "2", "b", "d2", ""} << "";
        QTest::newRow("IPv6 address")
            << "postgresql://[::1]:5432/db" << QStringList{"::1", "5432", "", "db", ""} << "";
        QTest::newRow("other keys passed on, quoted")
            << "postgresql://h/db?sslmode=verify-full&sslrootcert=/etc/my%20ca.crt"
               "&application_name=o'k%5C"
            << QStringList{"h", "-1", "", "db",
                           "sslmode='verify-full';sslrootcert='/etc/my ca.crt';"
                           "application_name='o\\'k\\\\'"}
            << "";
        QTest::newRow("password beside the user")
            << "postgresql://line:secret@dbhost/db" << QStringList{} << "PGPASSWORD";
        QTest::newRow("password in the query")
            << "postgresql://dbhost/db?password=secret" << QStringList{} << "PGPASSWORD";
        QTest::newRow("port no number") << "postgresql://dbhost:54x/db" << QStringList{} << "端口";
        QTest::newRow("port too high") << "postgresql://dbhost:65536/db" << QStringList{} << "端口";
        QTest::newRow("port zero") << "postgresql://dbhost/db?port=0" << QStringList{} << "端口";
        QTest::newRow("several hosts") << "postgresql://h1,h2/db" << QStringList{} << "主机";
        QTest::newRow("';' would be split by the driver")
            << "postgresql://h/db?application_name=a;b" << QStringList{} << "参数";
        QTest::newRow("no libpq keyword")
            << "postgresql://h/db?ssl%20mode=x" << QStringList{} << "参数";
        QTest::newRow("unclosed IPv6 address") << "postgresql://[::1/db" << QStringList{} << "IPv6";
        QTest::newRow("other scheme") << "mysql://h/db" << QStringList{} << "postgresql://";
    }
    void parse()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, expected);
        QFETCH(QString, error);
        PostgresTarget t;
        QString why;
        const bool ok = ParsePostgresTarget(target, &t, &why);
        QVERIFY2(ok == error.isEmpty(), qPrintable(why));
        if (!ok) {
            QVERIFY2(why.contains(error), qPrintable(why));
            QVERIFY(!why.contains("secret"));
            return;
        }
        QCOMPARE((QStringList{t.host, QString::number(t.port), t.user, t.database, t.options}),
                 expected);
    }

    // One server for the connection rows: trust on its socket, a password over TCP, and TCP
    // only with TLS (a self-signed certificate for localhost).
    void initTestCase()
    {
        for (const QString &v : QDir("/usr/lib/postgresql").entryList(QDir::Dirs, QDir::Name))
            if (QFile::exists("/usr/lib/postgresql/" + v + "/bin/initdb"))
                m_bin = "/usr/lib/postgresql/" + v + "/bin/";
        if (m_bin.isEmpty() || !QSqlDatabase::isDriverAvailable("QPSQL"))
            return;
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::WriteOther |
                                                QFile::ExeOther);
        const QDir dir(m_dir.path());
        WriteFile(dir.filePath("pw"), Password);
        const QString data = dir.filePath("data");
        QString failed = RunTool(m_bin + "initdb",
                                 {"-D", data, "-U", "corvane", "--no-sync", "--auth-local=trust",
                                  "--auth-host=scram-sha-256", "--pwfile", dir.filePath("pw")});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        WriteFile(data + "/pg_hba.conf", "local all all trust\n"
                                         "hostnossl all all 127.0.0.1/32 reject\n"
                                         "hostssl all all 127.0.0.1/32 scram-sha-256\n");
        failed = RunTool("/bin/sh",
                         {"-c", "umask 077 && openssl req -x509 -newkey rsa:2048 -nodes -days 2 "
                                "-subj /CN=localhost -addext subjectAltName=DNS:localhost "
                                "-keyout " +
                                    dir.filePath("server.key") + " -out " +
                                    dir.filePath("server.crt") + " 2>&1 >/dev/null"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        m_port = QString::number(20000 + (QCoreApplication::applicationPid() + 7) % 20000);
        failed = RunTool(m_bin + "pg_ctl",
                         {"-D", data, "-w", "-l", dir.filePath("log"), "-o",
                          "-p " + m_port + " -k " + dir.path() +
                              " -c listen_addresses=127.0.0.1 -c ssl=on -c ssl_cert_file=" +
                              dir.filePath("server.crt") +
                              " -c ssl_key_file=" + dir.filePath("server.key"),
                          "start"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(dir.mkpath("home/with-pgpass"));
        const QString pgpass = dir.filePath("home/with-pgpass/.pgpass");
        WriteFile(pgpass, "127.0.0.1:" + m_port.toUtf8() + ":postgres:corvane:" + Password + "\n");
        QFile::setPermissions(pgpass, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(dir.mkpath("home/empty"));
    }
    void cleanupTestCase()
    {
        if (!m_port.isEmpty())
            RunTool(m_bin + "pg_ctl", {"-D", m_dir.filePath("data"), "-m", "fast", "stop"});
    }

    void connect_data()
    {
        QTest::addColumn<QString>("target"); // {port}, {dir}, {socket}, {cert} filled in
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("error"); // a part of the server's refusal; empty: it works
        const QString tcp = "postgresql://corvane@127.0.0.1:{port}/postgres";
        QTest::newRow("socket folder in the query")
            << "postgresql:///postgres?host={dir}&port={port}&user=corvane"
            << ""
            << "empty"
            << "";
        QTest::newRow("percent-encoded socket folder")
            << "postgresql://corvane@{socket}:{port}/postgres"
            << ""
            << "empty"
            << "";
        QTest::newRow("tcp, PGPASSWORD") << tcp << Password << "empty"
                                         << "";
        QTest::newRow("tcp, ~/.pgpass") << tcp << ""
                                        << "with-pgpass"
                                        << "";
        QTest::newRow("tcp, no password") << tcp << ""
                                          << "empty"
                                          << "no password supplied";
        QTest::newRow("tcp, wrong password") << tcp << "wrong"
                                             << "empty"
                                             << "password authentication failed";
        QTest::newRow("sslmode=disable reaches the server")
            << tcp + "?sslmode=disable" << Password << "empty"
            << "no encryption";
        QTest::newRow("sslmode=verify-full, the server's certificate")
            << "postgresql://corvane@localhost:{port}/postgres?sslmode=verify-full"
               "&sslrootcert={cert}"
            << Password << "empty"
            << "";
        QTest::newRow("sslmode=verify-full, no root certificate")
            << tcp + "?sslmode=verify-full" << Password << "empty"
            << "root certificate";
    }
    void connect()
    {
        if (m_port.isEmpty())
            QSKIP("PostgreSQL server (package postgresql) or Qt driver (libqt6sql6-psql) missing");
        QFETCH(QString, target);
        QFETCH(QString, password);
        QFETCH(QString, home);
        QFETCH(QString, error);
        target.replace("{port}", m_port)
            .replace("{dir}", m_dir.path())
            .replace("{socket}", QString::fromLatin1(QUrl::toPercentEncoding(m_dir.path())))
            .replace("{cert}", m_dir.filePath("server.crt"));
        for (const char *name : {"PGHOST", "PGPORT", "PGUSER", "PGPASSFILE", "PGSSLMODE"})
            qunsetenv(name);
        qputenv("HOME", m_dir.filePath("home/" + home).toLocal8Bit());
        if (password.isEmpty())
            qunsetenv("PGPASSWORD");
        else
            qputenv("PGPASSWORD", password.toUtf8());

        QString why;
        std::unique_ptr<BatchReport> report = BatchReport::open(target, &why);
        if (!error.isEmpty()) {
            QVERIFY(!report);
            QVERIFY2(why.contains(error), qPrintable(why));
            return;
        }
        QVERIFY2(report, qPrintable(why));
        BatchRecord record;
        record.port = QTest::currentDataTag();
        record.command = "verify";
        record.result = "verified";
        QVERIFY2(report->add(record, &why), qPrintable(why));
        report.reset();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "check");
            db.setHostName(m_dir.path());
            db.setPort(m_port.toInt());
            db.setUserName("corvane");
            db.setDatabaseName("postgres");
            QVERIFY(db.open());
            QSqlQuery q(db);
            q.prepare("SELECT count(*) FROM batch_results WHERE port = ? AND result = ?");
            q.addBindValue(record.port);
            q.addBindValue(record.result);
            QVERIFY(q.exec() && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
        QSqlDatabase::removeDatabase("check");
    }
};

QTEST_GUILESS_MAIN(TestBatchReport)
#include "tst_batchreport.moc"
