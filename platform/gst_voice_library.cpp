#include "platform/webrtc_port.h"

#include "platform/sibling_library.h"

#include <stdexcept>

// The GStreamer stack lives in a library of its own (see
// platform/sibling_library.h), loaded at the first voice connection.
namespace {

using CreatePort = WebRtcPort *(*)(const WebRtcAudioSettings &);

// A port for a machine where the voice library could not be loaded: every
// step that needs the stack fails with the loader's reason, the others do
// nothing, so the voice controller ends in its own error texts.
class UnavailableWebRtcPort : public WebRtcPort
{
public:
    explicit UnavailableWebRtcPort(QString reason) : m_reason(std::move(reason)) {}

    QCoro::Task<> createPeerConnection(QJsonObject) override { fail(); co_return; }
    QCoro::Task<> captureMicrophone() override { fail(); co_return; }
    bool hasMicrophone() const override { return false; }
    void addLocalAudio() override { fail(); }
    void setMicrophoneEnabled(bool) override {}
    void stopMicrophone() override {}
    bool hasAudioSender() const override { return false; }
    std::optional<double> microphoneLevel() const override { return std::nullopt; }
    QCoro::Task<Description> createOffer(bool) override { fail(); co_return Description{}; }
    QCoro::Task<Description> createAnswer() override { fail(); co_return Description{}; }
    QCoro::Task<> setLocalDescription(Description) override { fail(); co_return; }
    QCoro::Task<> setRemoteDescription(Description) override { fail(); co_return; }
    SignalingState signalingState() const override { return SignalingState::closed; }
    bool hasRemoteDescription() const override { return false; }
    void addRemoteCandidate(const Candidate &) override {}
    QList<Receiver> receivers() const override { return {}; }
    void setRemoteVolume(double) override {}
    QCoro::Task<> prepareRemoteOutput() override { fail(); co_return; }
    void bindRemoteOutput() override {}
    void unbindRemoteOutput() override {}
    void disposeRemoteOutput() override {}
    void closePeerConnection() override {}

private:
    [[noreturn]] void fail() const { throw std::runtime_error(m_reason.toStdString()); }
    QString m_reason;
};

// The library's entry, looked up once; null with the reason when missing.
const SiblingSymbol &voiceLibrary()
{
    static const SiblingSymbol entry =
        resolveSiblingLibrary(QStringLiteral(LUNAVEO_GST_VOICE_LIBRARY), "lunaveoCreateGstWebRtcPort");
    return entry;
}

} // namespace

std::unique_ptr<WebRtcPort> GstWebRtcPortFactory::create()
{
    const SiblingSymbol &entry = voiceLibrary();
    if (!entry.address)
        return std::make_unique<UnavailableWebRtcPort>(QStringLiteral("voice unavailable: ") + entry.error);
    return std::unique_ptr<WebRtcPort>(reinterpret_cast<CreatePort>(entry.address)(m_settings));
}
