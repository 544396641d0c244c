#pragma once

// Helpers of the record tests: golden JSON fixtures and a clock that stands
// still.

#include "platform/clock.h"
#include "tests/support/record_fixtures.h"

#include <QTimeZone>
#include <QVariantMap>
#include <QtGlobal>

#include <ctime>

namespace RecordTest {

// The whole fixture file tests/fixtures/records/<fileName> as an object, read
// as fixtureObject reads it; a missing file throws, as readFixture does.
inline QVariantMap fixtureFile(const QString &fileName)
{
    return fixtureObject(QStringLiteral("records/") + fileName);
}

// One named case of a fixture file: file[group][name].
inline QVariantMap fixture(const QString &fileName, const QString &group, const QString &name)
{
    const QVariant value = fixtureFile(fileName).value(group).toMap().value(name);
    if (value.typeId() != QMetaType::QVariantMap)
        qFatal("fixture %s has no case %s/%s", qPrintable(fileName), qPrintable(group), qPrintable(name));
    return value.toMap();
}

inline QVariantMap object(const char *json)
{
    return jsonObject(QByteArray(json));
}

// Runs the test in a zone away from UTC, so that a reader that mixes up local
// time and UTC shows it.
inline void useTehranTime()
{
    qputenv("TZ", "Asia/Tehran");
    tzset();
}

// A clock that reads a fixed instant until a test moves it.
class FixedClock : public Clock
{
public:
    explicit FixedClock(qint64 nowMs) : m_nowMs(nowMs) {}
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(m_nowMs).toLocalTime(); }
    QCoro::Task<> delay(qint64 ms) override
    {
        m_nowMs += ms;
        co_return;
    }
    void set(qint64 nowMs) { m_nowMs = nowMs; }

private:
    qint64 m_nowMs;
};

// 2024-03-01T12:00:00Z, the "now" of the record tests.
constexpr qint64 kNowMs = 1709294400000LL;

} // namespace RecordTest
