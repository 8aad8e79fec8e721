#pragma once

#include "support/session_fixture.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// A signed-in session over the development service's billing, referral and organisation
// routes, switched to one workspace: the personal one, the demo team, or an organisation the
// service refuses.
class GalleryDevBackend
{
public:
    static inline const QString kPersonal = QStringLiteral("personal-1");
    static inline const QString kTeam = QStringLiteral("org-kestrel-team");
    static inline const QString kRefused = QStringLiteral("org-harbor-studio");

    explicit GalleryDevBackend(const QString &orgId);

    using Pane = std::function<QWidget *(QWidget *parent)>;

    // Gives the page its size and what its services talk through, then runs the event loop
    // until done answers true, for five seconds at most.
    static QWidget *settled(QWidget *page,
                            QSize size,
                            std::shared_ptr<void> owned,
                            const std::function<bool()> &done);
    // The panes side by side, top-aligned.
    static QWidget *row(QWidget *parent, const QList<Pane> &panes);

    SessionFixture session;
};
