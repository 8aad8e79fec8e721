#pragma once

#include "features/developer/keys/api_key_record.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>

class AppStrings;
class QGridLayout;
class QPushButton;

// One key of the keys page: name, description and status, the masked key, four figures and,
// for an active key, "Revoke". Named "api-key-card-" and the id.
class ApiKeyCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaskBullets = 20;
    static constexpr int kMetadataWidth = 150;

    ApiKeyCard(const ApiKeyRecord &record,
               const QDateTime &now,
               std::function<void()> revoke,
               QWidget *parent = nullptr);

    const QString &id() const { return m_id; }
    void setRevoking(bool revoking);

    // The card's labels, by the page's rules.
    static QString maskedKey(const ApiKeyRecord &record);
    static QString dateLabel(const AppStrings &strings, const std::optional<QDateTime> &date);
    static QString lastUsedLabel(const AppStrings &strings,
                                 const std::optional<QDateTime> &lastUsed,
                                 const QDateTime &now);
    static QString costLabel(const AppStrings &strings, double costMtdUsd);
    static QString statusLabel(const AppStrings &strings, ApiKeyStatus status);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrangeMetadata();

    QString m_id;
    QPushButton *m_revoke = nullptr;
    QGridLayout *m_metadata = nullptr;
    QList<QWidget *> m_entries;
    int m_columns = 0;
};
