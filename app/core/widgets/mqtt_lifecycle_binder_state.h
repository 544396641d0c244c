#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The root wrapper's state: binds the push channel's lifecycle coordinator
// when the wrapper is made and unbinds it when the wrapper goes. It draws
// nothing of its own; its content is the rest of the app.
class MqttLifecycleBinderState : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MqttLifecycleBinderState(QQuickItem *parent = nullptr);
    ~MqttLifecycleBinderState() override;

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
};
