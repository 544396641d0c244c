#pragma once

#include <QString>

// What the build says about this program; read once and kept for the run.
struct PackageInfo
{
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;
    QString buildSignature;
    QString installerStore;

    static const PackageInfo &current();
    // Tests may replace the record (for example the application name).
    static void overrideForTest(const PackageInfo &info);
    static void resetForTest();
};
