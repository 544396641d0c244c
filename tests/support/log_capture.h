#pragma once

#include <QString>
#include <QStringList>

// Collects every debug line (printed or not) while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();

    QStringList lines() const;
    // Lines that contain `text`.
    QStringList matching(const QString &text) const;
    void clear();
};
