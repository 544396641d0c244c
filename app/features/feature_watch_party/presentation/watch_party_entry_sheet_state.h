#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

class WatchPartyController;

// The entry sheet of one title: creates a public or private room and opens
// its lobby, or leads to joining by code. The sheet's view creates it; it
// lives as long as the sheet is shown, and work that ends after the sheet
// closed writes nothing of its own.
class WatchPartyEntrySheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString contentId MEMBER m_contentId NOTIFY contentChanged)
    Q_PROPERTY(QString contentType MEMBER m_contentType NOTIFY contentChanged)
    Q_PROPERTY(bool initialPublic READ initialPublic WRITE setInitialPublic NOTIFY contentChanged)
    Q_PROPERTY(bool isPublic READ isPublic WRITE setIsPublic NOTIFY isPublicChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    explicit WatchPartyEntrySheetState(QObject *parent = nullptr);

    bool initialPublic() const { return m_initialPublic; }
    void setInitialPublic(bool value);
    bool isPublic() const { return m_isPublic; }
    void setIsPublic(bool value);
    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }

    // Creates the room; after a successful create asks about guest controls,
    // closes the sheet and opens the lobby with the room.
    QCoro::Task<> _createRoomAndOpenLobby();
    Q_INVOKABLE void createRoom();
    // Closes the sheet and opens the join page.
    Q_INVOKABLE void joinByCode();

Q_SIGNALS:
    void contentChanged();
    void isPublicChanged();
    void busyChanged();
    void errorTextChanged();
    // The sheet is to close.
    void closeRequested();

private:
    void setBusy(bool busy);
    void setErrorText(const QString &text);

    WatchPartyController *_ctrl;
    QString m_contentId;
    QString m_contentType = QStringLiteral("movie");
    bool m_initialPublic = false;
    bool m_isPublic = false;
    bool m_busy = false;
    QString m_errorText;
};
