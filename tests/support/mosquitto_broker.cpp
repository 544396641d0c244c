#include "tests/support/mosquitto_broker.h"

#include <MQTTAsync.h>

#include <QFile>
#include <QTcpServer>

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <future>

namespace {
// Started as root, mosquitto would turn into the "mosquitto" user, who
// cannot read the test's folder: it stays who we are.
QString currentUserName()
{
    const passwd *entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QStringLiteral("root");
}

int freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct PublisherWait
{
    std::promise<QString> outcome;
};

void publisherSucceeded(void *context, MQTTAsync_successData *)
{
    static_cast<PublisherWait *>(context)->outcome.set_value(QString());
}

void publisherFailed(void *context, MQTTAsync_failureData *failure)
{
    const QString text = failure && failure->message ? QString::fromUtf8(failure->message)
                                                     : QStringLiteral("failed (code %1)").arg(failure ? failure->code : 0);
    static_cast<PublisherWait *>(context)->outcome.set_value(text.isEmpty() ? QStringLiteral("failed") : text);
}

QString waitForPublisher(PublisherWait &wait)
{
    std::future<QString> result = wait.outcome.get_future();
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return QStringLiteral("no answer from the broker");
    return result.get();
}
} // namespace

MosquittoBroker::MosquittoBroker(QString user, QString password)
    : m_user(std::move(user)), m_password(std::move(password))
{
}

MosquittoBroker::~MosquittoBroker() { stop(); }

QString MosquittoBroker::start(const QString &tlsDir)
{
    const QString passwords = m_dir.filePath(QStringLiteral("passwd"));
    QFile::remove(passwords);
    QProcess passwd;
    passwd.start(QStringLiteral("mosquitto_passwd"), {QStringLiteral("-c"), QStringLiteral("-b"), passwords, m_user,
                                                      m_password});
    if (!passwd.waitForFinished() || passwd.exitCode() != 0)
        return QStringLiteral("mosquitto_passwd failed: ") + QString::fromUtf8(passwd.readAllStandardError());

    m_port = freeLoopbackPort();
    QString config = QStringLiteral("user %1\n").arg(currentUserName());
    config += QStringLiteral("per_listener_settings false\n"
                                    "allow_anonymous false\n"
                                    "password_file %1\n"
                                    "persistence false\n"
                                    "log_dest file %2\n"
                                    "log_type all\n"
                                    "connection_messages true\n"
                                    "listener %3 127.0.0.1\n")
                         .arg(passwords, m_dir.filePath(QStringLiteral("mosquitto.log")))
                         .arg(m_port);
    if (!tlsDir.isEmpty()) {
        m_tlsPort = freeLoopbackPort();
        config += QStringLiteral("listener %1 127.0.0.1\ncafile %2/ca.pem\ncertfile %2/server.pem\nkeyfile %2/server.key\n")
                      .arg(m_tlsPort)
                      .arg(tlsDir);
    }
    QFile file(m_dir.filePath(QStringLiteral("mosquitto.conf")));
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the broker's configuration");
    file.write(config.toUtf8());
    file.close();
    return launch();
}

QString MosquittoBroker::launch()
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("mosquitto"),
                    {QStringLiteral("-c"), m_dir.filePath(QStringLiteral("mosquitto.conf")), QStringLiteral("-v")});
    if (!m_process.waitForStarted())
        return QStringLiteral("mosquitto is not installed");
    // Ready once it says it listens (or gone, with its reason).
    for (int i = 0; i < 100 && m_process.state() == QProcess::Running; ++i) {
        if (log().contains(QStringLiteral("Opening ipv4 listen socket on port %1").arg(m_port)))
            return QString();
        m_process.waitForFinished(50);
    }
    return QStringLiteral("mosquitto did not start: ") + QString::fromUtf8(m_process.readAll()) + log();
}

void MosquittoBroker::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished();
}

QString MosquittoBroker::restart()
{
    stop();
    return launch();
}

QString MosquittoBroker::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("mosquitto.log")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

int MosquittoBroker::countInLog(const QString &text) const { return int(log().count(text)); }

MqttTestPublisher::MqttTestPublisher() = default;

MqttTestPublisher::~MqttTestPublisher()
{
    if (!m_handle)
        return;
    auto handle = static_cast<MQTTAsync>(m_handle);
    MQTTAsync_disconnectOptions options = MQTTAsync_disconnectOptions_initializer;
    options.timeout = 1000;
    MQTTAsync_disconnect(handle, &options);
    MQTTAsync_destroy(&handle);
}

QString MqttTestPublisher::connect(int port, const QString &user, const QString &password)
{
    MQTTAsync handle = nullptr;
    const QByteArray uri = QStringLiteral("tcp://127.0.0.1:%1").arg(port).toUtf8();
    if (MQTTAsync_create(&handle, uri.constData(), "lunaveo-test-publisher", MQTTCLIENT_PERSISTENCE_NONE, nullptr)
        != MQTTASYNC_SUCCESS)
        return QStringLiteral("cannot create the publisher");
    m_handle = handle;
    const QByteArray name = user.toUtf8();
    const QByteArray secret = password.toUtf8();
    PublisherWait wait;
    MQTTAsync_connectOptions options = MQTTAsync_connectOptions_initializer;
    options.cleansession = 1;
    options.username = name.constData();
    options.password = secret.constData();
    options.onSuccess = &publisherSucceeded;
    options.onFailure = &publisherFailed;
    options.context = &wait;
    if (MQTTAsync_connect(handle, &options) != MQTTASYNC_SUCCESS)
        return QStringLiteral("connect refused by the library");
    return waitForPublisher(wait);
}

QString MqttTestPublisher::publish(const QString &topic, const QByteArray &payload)
{
    PublisherWait wait;
    MQTTAsync_responseOptions response = MQTTAsync_responseOptions_initializer;
    response.onSuccess = &publisherSucceeded;
    response.onFailure = &publisherFailed;
    response.context = &wait;
    const QByteArray name = topic.toUtf8();
    if (MQTTAsync_send(static_cast<MQTTAsync>(m_handle), name.constData(), int(payload.size()), payload.constData(), 1,
                       0, &response)
        != MQTTASYNC_SUCCESS)
        return QStringLiteral("publish refused by the library");
    return waitForPublisher(wait);
}
