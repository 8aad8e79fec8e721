#pragma once

#include "features/marketplace/catalog/marketplace_app.h"
#include "features/marketplace/catalog/marketplace_model_slot.h"
#include "features/marketplace/catalog/marketplace_runtime_model.h"
#include "features/marketplace/page/marketplace_shared_manage_action.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class AppStrings;
class ModalSelectField;
class QPushButton;

// The install dialog of a private app: the fee, one model choice per slot of the app, and
// "Install app" once every required slot has a model. Hands back a copy of the choices.
class MarketplaceInstallDialog : public QWidget
{
    Q_OBJECT

public:
    MarketplaceInstallDialog(MarketplaceApp app,
                             QList<MarketplaceModelSlot> modelSlots,
                             QList<MarketplaceRuntimeModel> models,
                             QWidget *parent = nullptr);

    // The models a slot takes, in the catalogue's order.
    static QList<MarketplaceRuntimeModel> optionsFor(const MarketplaceModelSlot &slot,
                                                     const QList<MarketplaceRuntimeModel> &models);
    // Per slot: its default when offered, else its first option; nothing without options.
    static MarketplaceModelSelections defaultsFor(const QList<MarketplaceModelSlot> &modelSlots,
                                                  const QList<MarketplaceRuntimeModel> &models);
    // Every required slot has a model.
    static bool isComplete(const QList<MarketplaceModelSlot> &modelSlots,
                           const MarketplaceModelSelections &selections);
    static QString description(const MarketplacePrivateApp &privateApp, const AppStrings &strings);

    const MarketplaceModelSelections &selections() const { return m_selections; }
    QPushButton *installButton() const { return m_install; }
    QList<ModalSelectField *> fields() const { return m_fields; }

    // Opens it over context; the choices on "Install app", none on "Later" or a click beside.
    static QCoro::Task<std::optional<MarketplaceModelSelections>>
    ask(QWidget *context,
        MarketplaceApp app,
        QList<MarketplaceModelSlot> modelSlots,
        QList<MarketplaceRuntimeModel> models);

private:
    void choose(const QString &env, const QString &model);

    QList<MarketplaceModelSlot> m_slots;
    MarketplaceModelSelections m_selections;
    QList<ModalSelectField *> m_fields;
    QPushButton *m_install = nullptr;
};
