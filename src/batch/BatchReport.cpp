#include "batch/BatchReport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

namespace {

class FileReport : public BatchReport
{
public:
    explicit FileReport(const QString &path) : m_path(path) {}
    bool add(const BatchRecord &record, QString *error) override
    {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            *error = file.errorString();
            return false;
        }
        // One write per line, so that lines from several processes never interleave.
        const QByteArray line = QJsonDocument(RecordJson(record)).toJson(QJsonDocument::Compact);
        if (file.write(line + '\n') != line.size() + 1) {
            *error = file.errorString();
            return false;
        }
        return true;
    }

private:
    QString m_path;
};

class SqlReport : public BatchReport
{
public:
    ~SqlReport() override
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }

    bool open(const QString &driver, const QUrl &url, const QString &file, QString *error)
    {
        if (!QSqlDatabase::isDriverAvailable(driver)) {
            *error = QStringLiteral("Qt SQL driver %1 is not installed").arg(driver);
            return false;
        }
        m_connection = QUuid::createUuid().toString();
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_connection);
        if (file.isEmpty()) {
            db.setHostName(url.host());
            if (url.port() > 0)
                db.setPort(url.port());
            db.setUserName(url.userName());
            db.setPassword(url.password());
            db.setDatabaseName(url.path().mid(1));
        } else {
            db.setDatabaseName(file);
        }
        if (!db.open()) {
            *error = db.lastError().text();
            return false;
        }
        // Asked first: PostgreSQL answers IF NOT EXISTS on an existing table with a notice that
        // would land on stderr on every run.
        if (db.tables().contains(QStringLiteral("batch_results")))
            return true;
        QSqlQuery create(db);
        if (!create.exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS batch_results (time TEXT, port TEXT, command TEXT, "
                "software_version TEXT, profile_name TEXT, profile_checksum TEXT, result TEXT, "
                "exit_code INTEGER, differences TEXT, stopped_at TEXT)"))) {
            *error = create.lastError().text();
            return false;
        }
        return true;
    }

    bool add(const BatchRecord &record, QString *error) override
    {
        QSqlQuery insert(QSqlDatabase::database(m_connection, false));
        insert.prepare(QStringLiteral(
            "INSERT INTO batch_results (time, port, command, software_version, profile_name, "
            "profile_checksum, result, exit_code, differences, stopped_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QJsonObject json = RecordJson(record);
        insert.addBindValue(json.value(QLatin1String("time")).toString());
        insert.addBindValue(record.port);
        insert.addBindValue(record.command);
        insert.addBindValue(record.softwareVersion);
        insert.addBindValue(record.profileName);
        insert.addBindValue(record.profileChecksum);
        insert.addBindValue(record.result);
        insert.addBindValue(record.exitCode);
        insert.addBindValue(
            QString::fromUtf8(QJsonDocument(json.value(QLatin1String("differences")).toArray())
                                  .toJson(QJsonDocument::Compact)));
        insert.addBindValue(record.stoppedAt);
        if (!insert.exec()) {
            *error = insert.lastError().text();
            return false;
        }
        return true;
    }

private:
    QString m_connection;
};

} // namespace

std::unique_ptr<BatchReport> BatchReport::open(const QString &target, QString *error)
{
    if (target.startsWith(QLatin1String("sqlite:"))) {
        auto sql = std::make_unique<SqlReport>();
        if (!sql->open(QStringLiteral("QSQLITE"), QUrl(), target.mid(7), error))
            return nullptr;
        return sql;
    }
    if (target.startsWith(QLatin1String("postgresql://")) ||
        target.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(target);
        if (!url.isValid() || url.path().size() < 2) {
            *error = QStringLiteral("postgresql://USER[:PASSWORD]@HOST[:PORT]/DATABASE");
            return nullptr;
        }
        auto sql = std::make_unique<SqlReport>();
        if (!sql->open(QStringLiteral("QPSQL"), url, QString(), error))
            return nullptr;
        return sql;
    }
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = file.errorString();
        return nullptr;
    }
    return std::make_unique<FileReport>(target);
}

QJsonObject RecordJson(const BatchRecord &r)
{
    QJsonArray differences;
    for (const Profile::Difference &d : r.differences)
        differences.append(QJsonObject{
            {QStringLiteral("field"), d.path},
            {QStringLiteral("module"), d.reported ? QJsonValue(d.moduleValue) : QJsonValue()},
            {QStringLiteral("profile"), d.profileValue}});
    return {{QStringLiteral("time"), r.time.toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("port"), r.port},
            {QStringLiteral("command"), r.command},
            {QStringLiteral("software_version"), r.softwareVersion},
            {QStringLiteral("profile_name"), r.profileName},
            {QStringLiteral("profile_checksum"), r.profileChecksum},
            {QStringLiteral("result"), r.result},
            {QStringLiteral("exit_code"), r.exitCode},
            {QStringLiteral("differences"), differences},
            {QStringLiteral("stopped_at"), r.stoppedAt}};
}
