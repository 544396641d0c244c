#include "platform/qr_code_reader.h"
#include "platform/sibling_library.h"
#include "platform/webrtc_port.h"

#include <QTest>

// The libraries the App library loads at first use: found beside it, and a
// missing one or entry reported rather than crashing the caller.
class TestSiblingLibrary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void resolves_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("symbol");
        QTest::addColumn<QString>("error");
        QTest::newRow("qr reader") << "liblunaveo_qr_reader.so" << QByteArray("lunaveoReadQrCode") << QString();
        QTest::newRow("voice") << "liblunaveo_gst_voice.so" << QByteArray("lunaveoCreateGstWebRtcPort") << QString();
        QTest::newRow("no such entry") << "liblunaveo_qr_reader.so" << QByteArray("lunaveoNoSuchEntry")
                                       << "liblunaveo_qr_reader.so without lunaveoNoSuchEntry";
        QTest::newRow("no such library") << "liblunaveo_missing.so" << QByteArray("anything")
                                         << "liblunaveo_missing.so not loaded";
    }

    void resolves()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, symbol);
        QFETCH(QString, error);
        const SiblingSymbol found = resolveSiblingLibrary(file, symbol.constData());
        QCOMPARE(found.address != nullptr, error.isEmpty());
        QVERIFY2(error.isEmpty() ? found.error.isEmpty() : found.error.startsWith(error), qPrintable(found.error));
    }

    // Through the loaders: the real stack's port, and no code in a blank
    // picture.
    void loadersReachTheLibraries()
    {
        const std::unique_ptr<WebRtcPort> port = GstWebRtcPortFactory(WebRtcAudioSettings{}).create();
        QCOMPARE(port->metaObject()->className(), "GstWebRtcPort");
        QImage blank(64, 64, QImage::Format_Grayscale8);
        blank.fill(Qt::white);
        QCOMPARE(readQrCode(blank), std::nullopt);
        QCOMPARE(readQrCode(QImage()), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestSiblingLibrary)
#include "tst_sibling_library.moc"
