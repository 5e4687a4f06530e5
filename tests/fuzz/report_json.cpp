#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <string>

#include "fuzz_targets.h"
#include "report/figures.h"
#include "report/json.h"

int fuzzReportJson(const std::uint8_t* data, std::size_t size)
{
    // The input is the logger's ID, the one text of the report that comes
    // from outside: a record file's ID= line, bytes of any code page.
    report::ReportInput in;
    in.loggerId.assign(reinterpret_cast<const char*>(data), size);
    const std::uint32_t monday9 = 790678800; // 2025-01-20 09:00 of the logger's clock
    for (std::uint32_t k = 0; k < 3; ++k)
        in.readings.push_back({monday9 + k * 60, 21.5, 800.0 + k, 40.0});
    const auto rep = report::computeReport(in, report::ReportSettings{});
    fuzzCheck(static_cast<bool>(rep), "a report of three valid readings has figures");
    const std::string json = report::reportJson(*rep.value);
    const QByteArray bytes(json.data(), static_cast<qsizetype>(json.size()));
    fuzzCheck(QString::fromUtf8(bytes).toUtf8() == bytes, "the report's JSON is valid UTF-8");
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    fuzzCheck(error.error == QJsonParseError::NoError, "the report's JSON parses");
    // An ID that is UTF-8 comes back as it was.
    const QString id = QString::fromUtf8(in.loggerId.data(), static_cast<qsizetype>(in.loggerId.size()));
    if (!id.contains(QChar::ReplacementCharacter))
        fuzzCheck(doc.object()["logger"].toString() == id, "a UTF-8 ID comes back as it was");
    return 0;
}
