#pragma once

#include "features/marketplace/catalog/marketplace_app.h"
#include "features/marketplace/page/marketplace_card_presentation.h"

#include "core/http/http_headers.h"

#include <QCoroTask>
#include <QUrl>
#include <QWidget>

class ImageFileCache;
class MarketplaceLineupCard;
class QAbstractButton;
class QPushButton;

// One catalogue app on the lineup: number and category, the artwork with status and fee, the
// name and summary with the trailing control, the primary button and the details button.
// Asks its page through signals; the private menu opens as a popover in the window.
class MarketplaceAppCard : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        qint64 index = 0;
        QString languageCode;
        QUrl apiBase;
        HttpHeaders assetHeaders;
        ImageFileCache *cache = nullptr;
        bool busy = false;
        bool starting = false;
        // An active subscription: the trailing control manages it.
        bool canManage = false;
    };

    MarketplaceAppCard(const MarketplaceApp &app, Options options, QWidget *parent = nullptr);

    const QString &appId() const { return m_appId; }
    QPushButton *primaryButton() const { return m_primary; }
    QAbstractButton *trailingButton() const { return m_trailing; }
    MarketplaceCardPresentation::Trailing trailingKind() const { return m_trailingKind; }
    // Opens the private menu over the trailing button and hands on the action picked.
    QCoro::Task<> openPrivateMenu();

Q_SIGNALS:
    void primaryRequested(QWidget *anchor);
    void detailsRequested(QWidget *anchor);
    void manageRequested();
    void privateActionRequested(MarketplaceCardPresentation::MenuAction action);

private:
    QString m_appId;
    MarketplaceApp m_app;
    QPushButton *m_primary = nullptr;
    QAbstractButton *m_trailing = nullptr;
    MarketplaceCardPresentation::Trailing m_trailingKind =
        MarketplaceCardPresentation::Trailing::details;
};
