#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace detail {
class CompletionSignal;
}

// What the window shows above the page stack, driven from C++: at most one
// snack message at the bottom and a stack of modal dialogs. The root view
// draws it (the app's OverlayLayer); C++ decides what is shown, for how long,
// and receives the dialogs' answers.
//
// A snack message is a view name with its properties; a newer one replaces
// the one on screen (there is no queue), and it goes away by itself after its
// duration on the process clock, or when the user swipes it away.
//
// A dialog is a view name with its properties that fills the window and
// draws its own barrier. The view answers with a value, or is dismissed
// (an invalid answer); whoever opened it awaits that answer.
class OverlayHost : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int snackId READ snackId NOTIFY snackChanged)
    Q_PROPERTY(QString snackView READ snackView NOTIFY snackChanged)
    Q_PROPERTY(QVariantMap snack READ snackProperties NOTIFY snackChanged)
    Q_PROPERTY(QAbstractListModel *dialogs READ dialogModel CONSTANT)
    Q_PROPERTY(bool dialogOpen READ hasOpenDialog NOTIFY dialogsChanged)

public:
    explicit OverlayHost(QObject *parent = nullptr);
    ~OverlayHost() override;

    struct Snack
    {
        QString view;
        QVariantMap properties;
        qint64 durationMs = 3000;
        // Runs when the user presses the snack's action; the snack goes first.
        std::function<void()> onAction;
    };

    // Shows `snack` in place of the one on screen; answers its id.
    int showSnack(Snack snack);
    // Takes the snack on screen away, if any.
    void hideSnack();

    // 0 while no snack is shown.
    int snackId() const { return m_snack ? m_snack->id : 0; }
    QString snackView() const { return m_snack ? m_snack->view : QString(); }
    QVariantMap snackProperties() const { return m_snack ? m_snack->properties : QVariantMap(); }
    qint64 snackDurationMs() const { return m_snack ? m_snack->durationMs : 0; }
    bool snackHasAction() const { return m_snack && bool(m_snack->onAction); }

    // The user swiped the snack `id` away.
    Q_INVOKABLE void dismissSnack(int id);
    // The user pressed the action of the snack `id`.
    Q_INVOKABLE void triggerSnackAction(int id);

    // Opens the dialog `view` with `properties` and completes with its
    // answer (invalid when it was dismissed).
    QCoro::Task<QVariant> showDialog(QString view, QVariantMap properties);
    // Opens the dialog without waiting; answers its id.
    int openDialog(const QString &view, const QVariantMap &properties);
    // Completes with the answer of the dialog `id` (at once when it is not
    // open any more: invalid).
    QCoro::Task<QVariant> answerOf(int id);

    // The view closes the dialog `id` with `answer`.
    Q_INVOKABLE void close(int id, const QVariant &answer = QVariant());
    // Dismisses the dialog on top; false when none is open.
    Q_INVOKABLE bool closeTop();

    bool hasOpenDialog() const { return !m_dialogs.isEmpty(); }
    int dialogCount() const { return int(m_dialogs.size()); }
    // The views of the open dialogs, bottom first.
    QStringList dialogViews() const;
    // The properties of the dialog on top (empty when none).
    QVariantMap topDialogProperties() const;
    int topDialogId() const;

    QAbstractListModel *dialogModel() const { return m_model; }

Q_SIGNALS:
    void snackChanged();
    void dialogsChanged();

private:
    struct SnackEntry
    {
        int id;
        QString view;
        QVariantMap properties;
        qint64 durationMs;
        std::function<void()> onAction;
    };
    struct DialogEntry
    {
        int id;
        QString view;
        QVariantMap properties;
        std::shared_ptr<detail::CompletionSignal> closed;
        std::shared_ptr<QVariant> answer;
    };
    friend class OverlayDialogModel;

    QCoro::Task<> expireSnack(int id, qint64 durationMs);

    std::optional<SnackEntry> m_snack;
    QList<DialogEntry> m_dialogs;
    QAbstractListModel *m_model;
    int m_nextId = 1;
};

// The open dialogs as QML reads them: roles dialogId, view and properties.
class OverlayDialogModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { DialogIdRole = Qt::UserRole + 1, ViewRole, PropertiesRole };
    explicit OverlayDialogModel(OverlayHost *host);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend class OverlayHost;
    OverlayHost *m_host;
};
