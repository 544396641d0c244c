#pragma once

#include <QtGlobal>

#include <optional>

// Turns the byte counts of one running transfer into the speed and the
// remaining time the engine reports. Both are smoothed so the numbers shown
// neither jump nor freeze: between two saves the remaining time counts down a
// second per report, a rising estimate climbs a few seconds at a time and a
// falling one drops by at most 15 % at a time. Time comes from the platform
// clock. Private to the download engine; it has a header only for its tests.
class DownloadEtaEstimator
{
public:
    DownloadEtaEstimator(qint64 startBytes, qint64 startTimeMs);

    // Records the file size; a change of more than 2 % forgets the estimate.
    void setTotal(qint64 total);
    // Bytes per second.
    double currentSpeed() const;
    // Remaining time in whole seconds, or none.
    std::optional<qint64> estimate(qint64 bytes, qint64 total);

    // The engine moves these on every save of the transfer.
    void setLastBytes(qint64 bytes) { lastBytes = bytes; }
    // Folds the speed since the previous save into the smoothed speed.
    void updateSmoothedSpeed(qint64 bytesSinceSave, qint64 msSinceSave);

    qint64 startBytes;
    qint64 startTimeMs;
    std::optional<qint64> totalBytes;
    std::optional<qint64> lastEtaSeconds;
    qint64 lastBytes = 0;
    std::optional<qint64> bytesAtLastEta;
    double smoothedSpeed = 0;

private:
    qint64 smooth(qint64 seconds);
    std::optional<qint64> lastEstimate() const;
};
