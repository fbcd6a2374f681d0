#pragma once
// Where corvane-batch keeps its results, one record per module:
//   FILE                 one JSON line per module appended to the file;
//   sqlite:FILE          a row in the table batch_results of an SQLite file (created if missing);
//   postgresql://USER[:PASSWORD]@HOST[:PORT]/DATABASE
//                        a row in the table batch_results of a PostgreSQL server.
// QtCore and QtSql only.

#include "batch/BatchJob.h"

#include <QJsonObject>
#include <QString>
#include <memory>

class BatchReport
{
public:
    virtual ~BatchReport() = default;
    // The sink a --report value names; nullptr and the reason when it cannot be used.
    static std::unique_ptr<BatchReport> open(const QString &target, QString *error);
    virtual bool add(const BatchRecord &record, QString *error) = 0;
};

// The JSON line of a record: time, port, software_version, profile_name, profile_checksum,
// command, result, exit_code, differences [{field, module, profile}], stopped_at.
QJsonObject RecordJson(const BatchRecord &record);
