#pragma once

#include "app/core/utils/store_access_gate_navigation.h"
#include "toolkit/page_controller.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

// What an answer to the gate selects.
enum class StoreAccessGateResult { mainApp, demoCatalog, wrong };

// The gate's question: two plus three. The accepted answers are normalised:
// the digit, the Persian word, the Persian word with a trailing heh, and the
// English word.
struct StoreAccessChallenge
{
    static inline const QString question = QStringLiteral("دو جمع سه چی می\u200cشه؟");
    static inline const QString hint = QStringLiteral("عدد یا حروف — فارسی یا انگلیسی");
    static inline const QStringList acceptedAnswers = {QStringLiteral("5"), QStringLiteral("پنج"),
                                                       QStringLiteral("پنجه"), QStringLiteral("five")};
};

// Trimmed, lower-cased, Persian digits as ASCII digits, without spaces and
// zero-width non-joiners. Other digits (Arabic-Indic) stay as they are.
QString normalizeStoreAccessAnswer(const QString &answer);
// Nothing for a blank answer; the hidden answer selects the demo catalogue,
// an accepted one the full catalogue; anything else is wrong.
std::optional<StoreAccessGateResult> evaluateStoreAccessAnswer(const QString &answer);
// The configured hidden answer, normalised.
QString storeAccessHiddenAnswer();

// The store access gate: asks the question and records which catalogue the
// account gets. A wrong answer is never refused outright: confirming it
// selects the demo catalogue.
class StoreAccessGateScreenController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString question READ question CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit StoreAccessGateScreenController(QObject *parent = nullptr);

    static inline const QString confirmDialogView = QStringLiteral("StoreAccessConfirmDialog");

    QString question() const { return StoreAccessChallenge::question; }
    QString hint() const { return StoreAccessChallenge::hint; }
    QString errorText() const { return m_errorText; }
    bool busy() const { return m_busy; }

    // The continue button and the field's done action.
    Q_INVOKABLE void _submit(const QString &answer);

    QCoro::Task<> confirmWrongAnswer();
    QCoro::Task<> applyGateResult(StoreAccessGateResult result);

    const std::optional<StoreAccessGateArgs> &arguments() const { return m_args; }

Q_SIGNALS:
    void errorTextChanged();
    void busyChanged();
    // The view empties the answer field and focuses it again.
    void answerCleared();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    void setBusy(bool busy);
    void setErrorText(const QString &text);

    std::optional<StoreAccessGateArgs> m_args;
    QString m_errorText;
    bool m_busy = false;
};
