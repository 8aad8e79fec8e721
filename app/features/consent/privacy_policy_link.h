#pragma once

#include "platform/scope_follower.h"

#include <QAbstractButton>
#include <QString>

#include <optional>

class QLabel;

// A labelled address that opens in the external browser: the label and a colon in bold, then
// the address underlined, wrapping as needed. The label defaults to "Privacy Policy".
class PrivacyPolicyLink : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PrivacyPolicyLink(QString url,
                               std::optional<QString> label = std::nullopt,
                               QWidget *parent = nullptr);

    const QString &url() const { return m_url; }
    void setLabel(std::optional<QString> label);
    // The label and address as shown.
    QString displayText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    QString m_url;
    std::optional<QString> m_label;
    QLabel *m_text = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
