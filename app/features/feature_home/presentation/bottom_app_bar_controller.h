#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The home shell's tab controller: which tab is shown (0 home, 1 films and
// series, 2 downloads, 3 profile, 4 categories, 5 AI assistant, 6 search,
// 7 settings) and the compact flag of the navigation. One instance lives in
// the controller registry.
class BottomAppBarController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Found in the controller registry")

    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool isCompact READ isCompact WRITE setIsCompact NOTIFY isCompactChanged)

public:
    explicit BottomAppBarController(QObject *parent = nullptr) : QObject(parent) {}

    int selectedTab() const { return m_selectedTab; }
    bool isCompact() const { return m_isCompact; }
    void setIsCompact(bool compact);
    // Shows tab `index`.
    Q_INVOKABLE void selectTab(int index);

Q_SIGNALS:
    void selectedTabChanged();
    void isCompactChanged();

protected:
    int m_selectedTab = 0;
    bool m_isCompact = false;
};
