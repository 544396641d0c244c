/*
 * Keeps named clean-up steps and awaits them one after another, so a step starts only when the one
 * before has finished or failed.
 */
#include "app/core/services/sign_out_cleanups.h"

#include "platform/debug_log.h"
#include "toolkit/async.h"

void SignOutCleanups::add(QString name, Step step)
{
    m_steps.push_back(Named{std::move(name), std::move(step)});
}

QCoro::Task<> SignOutCleanups::runAll()
{
    // A copy: a step may register more while this runs.
    const std::vector<Named> steps = m_steps;
    // A step added during the run waits for the next runAll().
    for (const Named &named : steps) {
        try {
            co_await named.step();
        } catch (...) {
            logWarning(QStringLiteral("[Session] sign-out clean-up of %1 failed: ").arg(named.name)
                       + describeException(std::current_exception()));
        }
    }
}
