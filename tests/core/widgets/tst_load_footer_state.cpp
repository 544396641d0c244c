#include "app/core/widgets/load_footer_state.h"

#include <QTest>

// The pull-to-load footers: what the grid footer reads for each status, and
// how a list's load status moves.
class TestLoadFooterState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // It never says that nothing more is available.
    void gridLoadingEndedTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("idle") << int(LoadFooterState::idle) << "بیشتر";
        QTest::newRow("can load") << int(LoadFooterState::canLoad) << "بیشتر";
        QTest::newRow("loading: the dots") << int(LoadFooterState::loading) << "";
        QTest::newRow("failed") << int(LoadFooterState::failed) << "خطا در بارگذاری";
        QTest::newRow("no more") << int(LoadFooterState::noMore) << "بیشتر";
    }
    void gridLoadingEndedTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QCOMPARE(LoadFooterTexts::gridLoadingEndedText(status), text);
    }

    // One load at a time; nothing after the last page until the list starts
    // again; a failed load may be tried again.
    void loadStatus()
    {
        LoadFooterState footer;
        footer.setPulledPastEnd(true);
        QCOMPARE(footer.status(), int(LoadFooterState::canLoad));
        QVERIFY(footer.startLoading());
        QVERIFY(!footer.startLoading());
        footer.setPulledPastEnd(true);
        QCOMPARE(footer.status(), int(LoadFooterState::loading));
        footer.loadFailed();
        QVERIFY(footer.startLoading());
        footer.loadNoData();
        QVERIFY(!footer.startLoading());
        QCOMPARE(footer.status(), int(LoadFooterState::noMore));
        footer.reset();
        QVERIFY(footer.startLoading());
        footer.loadComplete();
        QCOMPARE(footer.status(), int(LoadFooterState::idle));
    }
};

QTEST_GUILESS_MAIN(TestLoadFooterState)
#include "tst_load_footer_state.moc"
