#pragma once

#include "toolkit/service_registry.h"

#include <memory>

class HttpClient;

// The player's reporting chain: the data source over its own HTTP client,
// the repository (under its interface) and the use case the player page
// hands its controller. The reports themselves travel with the playing
// session.
class VideoDataReporter
{
public:
    VideoDataReporter();
    ~VideoDataReporter();
    HttpClient &client() { return *m_client; }

private:
    std::unique_ptr<HttpClient> m_client;
};

class VideoPlayerRepositry
{
public:
    virtual ~VideoPlayerRepositry() = default;
};

class VideoPlayerRepositoryImpl : public VideoPlayerRepositry
{
public:
    explicit VideoPlayerRepositoryImpl(std::shared_ptr<VideoDataReporter> reporter) : m_reporter(std::move(reporter)) {}
    VideoDataReporter &reporter() { return *m_reporter; }

private:
    std::shared_ptr<VideoDataReporter> m_reporter;
};

class VideoPlayerUseCase
{
public:
    explicit VideoPlayerUseCase(std::shared_ptr<VideoPlayerRepositry> repository) : m_repository(std::move(repository)) {}
    VideoPlayerRepositry &repository() { return *m_repository; }

private:
    std::shared_ptr<VideoPlayerRepositry> m_repository;
};

// Row 5 of the registry set-up: the reporting chain, the engine factory and
// the picture-in-picture state of the run.
void registerPlayerReportingRow(ServiceRegistry &registry);
