#pragma once

#include "app/features/feature_detail_page/presentation/detail_page_controller.h"
#include "tests/support/sandbox_session.h"

#include <QString>

#include <memory>

// The title page against the sandbox, as its integration tests share it:
// start() makes a fresh sandbox app with an empty controller registry, a
// router that knows only "/detail/:tag", the user tag `userTag` stored and
// the legacy server generation; stop() ends it.
class TitlePageStage
{
public:
    void start(const QString &userTag);
    void stop();

    // The legacy scripts (true) or the v2 interface, with every legacy base
    // on the sandbox.
    void useLegacy(bool legacy);

    // A title page for `tag` pushed on top of the stack as "/detail/<tag>";
    // it starts loading. Needs only the route.
    static std::unique_ptr<DetailPageController> open(const QString &tag);
    static bool loaded(const DetailPageController &page) { return page.status() != PageStatus::loading; }

    SandboxApi &api() { return m_api; }
    const Sandbox &sandbox() const { return Sandbox::instance(); }

private:
    SandboxApi m_api;
};
