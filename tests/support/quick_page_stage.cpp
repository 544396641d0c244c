/*
 * Builds one QML page on a private engine, puts it into a window and shows it, then finds its
 * items by object name. A failed build leaves `page` null, `error` filled and the window unshown.
 * Lookups walk the live visual tree on each call, so they see delegates made since the last one.
 */
#include "tests/support/quick_page_stage.h"

#include "app/core/media/app_image_provider.h"
#include "toolkit/standalone_image_provider.h"

#include <QQmlComponent>

QuickPageStage::QuickPageStage(const QString &type, QSize size)
{
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    m_engine.addImageProvider(QLatin1String(AppImageProvider::providerId), new AppImageProvider);
    StandaloneImageProvider::addTo(&m_engine);
    m_window.resize(size);
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/Lunaveo/qml/%1.qml").arg(type)));
    m_made.reset(component.create());
    page = qobject_cast<QQuickItem *>(m_made.get());
    if (!page) {
        error = component.errorString();
        return;
    }
    // This sets only the visual parent, so the window draws the page while m_made goes on owning
    // it.
    page->setParentItem(m_window.contentItem());
    page->setSize(QSizeF(size));
    m_window.show();
}

QuickPageStage::~QuickPageStage()
{
    // The page goes before its engine.
    m_made.reset();
}

namespace {
// Depth first, parent before children, with the starting item itself included.
void collectNamed(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (item->objectName() == name)
        out << item;
    for (QQuickItem *child : item->childItems())
        collectNamed(child, name, out);
}
} // namespace

QList<QQuickItem *> QuickPageStage::named(const QString &name) const
{
    QList<QQuickItem *> out;
    if (page)
        collectNamed(page, name, out);
    return out;
}

QList<QQuickItem *> QuickPageStage::visibleNamed(const QString &name) const
{
    QList<QQuickItem *> out;
    // isVisible() is the effective state: an item under a hidden ancestor is left out too.
    for (QQuickItem *item : named(name))
        if (item->isVisible())
            out << item;
    return out;
}

QQuickItem *QuickPageStage::firstVisible(const QString &name) const
{
    const QList<QQuickItem *> shown = visibleNamed(name);
    return shown.isEmpty() ? nullptr : shown.first();
}
