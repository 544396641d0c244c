#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The load status of a list that loads its next page when pulled past its
// end, which its footer (RefreshCustomWidget, GridLoadingEnded) renders. The
// list's view moves it into loading when it asks for the next page; the
// loader ends the load with loadComplete, loadNoData or loadFailed.
//
// The numbers are the footers' `status`: 0 idle, 1 can-load (pulled far
// enough: letting go loads), 2 loading, 3 failed, 4 no more.
class LoadFooterState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int status READ status NOTIFY statusChanged)

public:
    enum Status { idle = 0, canLoad = 1, loading = 2, failed = 3, noMore = 4 };
    Q_ENUM(Status)

    using QObject::QObject;

    int status() const { return m_status; }

    // Into loading, unless a load runs already or there is no more to load;
    // answers whether the caller should load now. A failed load may be tried
    // again.
    Q_INVOKABLE bool startLoading();
    // The list pulled past its end (can-load) or let go of it (idle); only
    // while nothing loads and more may come.
    Q_INVOKABLE void setPulledPastEnd(bool pulled);
    // A new list: more may come again.
    Q_INVOKABLE void reset() { setStatus(idle); }

    void loadComplete() { setStatus(idle); }
    void loadNoData() { setStatus(noMore); }
    void loadFailed() { setStatus(failed); }

Q_SIGNALS:
    void statusChanged();

private:
    void setStatus(Status status);
    Status m_status = idle;
};

// The footers' texts (singleton `LoadFooterTexts`).
class LoadFooterTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // GridLoadingEnded: "بیشتر", except "خطا در بارگذاری" after a failed
    // load and nothing while loading (it shows the two dots). It never says
    // that nothing more is available.
    static QString gridLoadingEndedText(int status);
    Q_INVOKABLE QString gridLoadingEnded(int status) const { return gridLoadingEndedText(status); }

    // RefreshCustomWidget: what pulling does ("برای بیشتر بکشید", then
    // "رها کنید"), nothing while loading (it shows the spinner), "خطا" after
    // a failed load and "بیشتر نیست" at the end. A status out of range
    // counts as the nearest one.
    static QString pullFooterText(int status);
    Q_INVOKABLE QString pullFooter(int status) const { return pullFooterText(status); }
};
