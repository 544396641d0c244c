#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <vector>

// What the parts of the app forget when the user signs out. A feature adds
// its own step when it registers; the v2 session runs them all, in the order
// they were added, when it is cleared. Core code never names the features.
class SignOutCleanups
{
public:
    using Step = std::function<QCoro::Task<>()>;

    void add(QString name, Step step);
    // Runs every step; a failing step is logged and the rest still run.
    QCoro::Task<> runAll();
    std::size_t size() const { return m_steps.size(); }

private:
    struct Named
    {
        QString name;
        Step step;
    };
    std::vector<Named> m_steps;
};
