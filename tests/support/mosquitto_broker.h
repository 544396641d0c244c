#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real mosquitto for a test: a listener on 127.0.0.1 at a free port, one
// user with a password (no anonymous clients), persistence off, and on
// request a TLS listener with the sandbox's test certificates. Its log is a
// file the test reads. Stopped (by its own PID) with the object.
class MosquittoBroker
{
public:
    MosquittoBroker(QString user, QString password);
    ~MosquittoBroker();

    // `tlsDir`: a folder with ca.pem, server.pem and server.key; empty, no
    // TLS listener. Answers the empty text or what went wrong.
    QString start(const QString &tlsDir = QString());
    void stop();
    // Starts again on the same ports.
    QString restart();

    int port() const { return m_port; }
    int tlsPort() const { return m_tlsPort; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }

    QString log() const;
    int countInLog(const QString &text) const;

private:
    QString launch();

    QString m_user;
    QString m_password;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    int m_tlsPort = 0;
};

// A second MQTT client that publishes at QoS 1 (Paho, as the app's client).
class MqttTestPublisher
{
public:
    MqttTestPublisher();
    ~MqttTestPublisher();

    // Blocking, with a cap of a few seconds; answer the empty text or the
    // failure.
    QString connect(int port, const QString &user, const QString &password);
    QString publish(const QString &topic, const QByteArray &payload);

private:
    void *m_handle = nullptr;
};
