/*
 * Lets the user pick a runtime model for each slot of an app and hands the picks back through the
 * route's result. ask() builds and shows the dialog; the constructor seeds m_selections from
 * defaultsFor(), and later changes pass through choose(), which also decides anew whether the
 * install button is enabled. m_selections maps a slot's env to a model name. m_fields runs
 * parallel to m_slots, one field per slot in the same order, and choose() depends on that.
 */
#include "features/marketplace/page/marketplace_install_dialog.h"

#include "features/marketplace/page/marketplace_dialog_frame.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// Passed to the frame in place of its default of 420.
constexpr int kInstallMaxWidth = 440;
// Taller content scrolls inside this height, so the buttons below it stay in view.
constexpr int kMaxContentHeight = 360;

} // namespace

// Keeps the order of models, which matters because defaultsFor() falls back to the first entry.
QList<MarketplaceRuntimeModel>
MarketplaceInstallDialog::optionsFor(const MarketplaceModelSlot &slot,
                                     const QList<MarketplaceRuntimeModel> &models)
{
    QList<MarketplaceRuntimeModel> options;
    for (const MarketplaceRuntimeModel &model : models) {
        if (model.supports(slot))
            options.append(model);
    }
    return options;
}

// With options a, b and c, a slot whose default is b gets b, and one whose default is x, or that
// has none, gets a. A slot without options gets no entry at all, which isComplete() then treats as
// unfilled.
MarketplaceModelSelections
MarketplaceInstallDialog::defaultsFor(const QList<MarketplaceModelSlot> &modelSlots,
                                      const QList<MarketplaceRuntimeModel> &models)
{
    MarketplaceModelSelections selections;
    for (const MarketplaceModelSlot &slot : modelSlots) {
        const QList<MarketplaceRuntimeModel> options = optionsFor(slot, models);
        if (options.isEmpty())
            continue;
        QString chosen = options.first().name;
        for (const MarketplaceRuntimeModel &option : options) {
            if (slot.defaultModel && option.name == *slot.defaultModel) {
                chosen = option.name;
                break;
            }
        }
        selections.insert(slot.env, chosen);
    }
    return selections;
}

// A missing env reads as an empty string, so a slot without an entry and one with an empty name
// both count as unfilled. Optional slots don't matter here, and an empty slot list is complete.
bool MarketplaceInstallDialog::isComplete(const QList<MarketplaceModelSlot> &modelSlots,
                                          const MarketplaceModelSelections &selections)
{
    for (const MarketplaceModelSlot &slot : modelSlots) {
        if (slot.required && selections.value(slot.env).isEmpty())
            return false;
    }
    return true;
}

// Either flag alone is enough for the no-fee text, even when a price is set; otherwise a missing
// price is shown as 0.
QString MarketplaceInstallDialog::description(const MarketplacePrivateApp &privateApp,
                                              const AppStrings &strings)
{
    if (privateApp.access.free || privateApp.reinstallFree)
        return MarketplaceTexts(strings).installNoFee();
    return strings.marketplaceInstallPriceDescription(
        privateApp.activationPriceCredits.value_or(0));
}

MarketplaceInstallDialog::MarketplaceInstallDialog(MarketplaceApp app,
                                                   QList<MarketplaceModelSlot> modelSlots,
                                                   QList<MarketplaceRuntimeModel> models,
                                                   QWidget *parent)
    : QWidget(parent), m_slots(std::move(modelSlots))
{
    setObjectName(u"marketplace-install-dialog"_s);
    const AppStrings &shared = strings(parent);
    const MarketplaceTexts texts(shared);
    // Must read m_slots, since modelSlots was moved from in the initialiser list, and must run
    // before the fields are built, which show these values.
    m_selections = defaultsFor(m_slots, models);
    QVBoxLayout *outer =
        MarketplaceDialogFrame::column(this,
                                       parent,
                                       shared.marketplaceInstallTitle(app.displayName),
                                       u"marketplace-install-title"_s,
                                       kInstallMaxWidth);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPaddingM);
    auto *about =
        new QLabel(app.privateApp ? description(*app.privateApp, shared) : texts.installNoFee());
    about->setObjectName(u"marketplace-install-description"_s);
    about->setWordWrap(true);
    // The text is shown as it stands, with no markup read into it.
    about->setTextFormat(Qt::PlainText);
    about->setProperty("tone", u"muted"_s);
    column->addWidget(about);
    for (const MarketplaceModelSlot &slot : std::as_const(m_slots)) {
        const QList<MarketplaceRuntimeModel> options = optionsFor(slot, models);
        auto *field = new ModalSelectField;
        field->setObjectName(u"marketplace-install-slot-"_s + slot.env);
        // A slot without a name of its own is labelled with its env.
        field->setLabel(slot.slot.isEmpty() ? slot.env : slot.slot);
        field->setAccessibleName(field->label());
        QList<ModalSelectOption> entries;
        // The option's value is the model's name, which is what choose() stores; the display name
        // is for reading only and falls back to the name when empty.
        for (const MarketplaceRuntimeModel &model : options)
            entries.append(ModalSelectOption::of(
                model.name, model.displayName.isEmpty() ? model.name : model.displayName));
        field->setOptions(entries);
        const QString chosen = m_selections.value(slot.env);
        // A slot without a pick gets an invalid QVariant, not a variant holding an empty string.
        field->setValue(chosen.isEmpty() ? QVariant() : QVariant(chosen));
        const QString env = slot.env;
        field->setOnChangedAs<QString>([this, env](const QString &model) { choose(env, model); });
        column->addWidget(field);
        // Appended for slots without options too; skipping one would shift the later fields
        // against m_slots.
        m_fields.append(field);
        if (options.isEmpty()) {
            auto *none = new QLabel(texts.installNoCompatibleModel());
            none->setObjectName(u"marketplace-install-no-model-"_s + slot.env);
            none->setProperty("tone", u"error"_s);
            none->setWordWrap(true);
            column->addWidget(none);
        }
    }
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns this flag on for the widget it takes.
    body->setAutoFillBackground(false);
    scroll->setMaximumHeight(kMaxContentHeight);
    // Content with a hint of 200 gets a minimum of 200 and needs no scrolling; with a hint of 500
    // both limits are 360 and the rest scrolls.
    scroll->setMinimumHeight(std::min(kMaxContentHeight, body->sizeHint().height()));
    outer->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(kPaddingS);
    actions->addStretch(1);
    auto *later =
        MarketplaceDialogFrame::button(shared.laterLabel(), u"marketplace-install-later"_s, true);
    connect(later, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });
    actions->addWidget(later);
    m_install = MarketplaceDialogFrame::button(
        texts.primaryInstallApp(), u"marketplace-install-confirm"_s, false);
    // Defaults may already fill the required slots, and then the user can confirm without touching
    // a field.
    m_install->setEnabled(isComplete(m_slots, m_selections));
    connect(m_install, &QPushButton::clicked, this, [this] {
        // Checked again at the press, so an incomplete set is not handed back whatever the
        // button's state.
        if (!isComplete(m_slots, m_selections))
            return;
        // A copy: the dialog goes with its route.
        const MarketplaceModelSelections chosen = m_selections;
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant::fromValue(chosen));
    });
    actions->addWidget(m_install);
    outer->addLayout(actions);
}

// Stores the pick, replacing an earlier one for the same env. Since the picks are keyed by env,
// slots that share one also share the model, and the loop sets the field of each of them.
void MarketplaceInstallDialog::choose(const QString &env, const QString &model)
{
    m_selections.insert(env, model);
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        if (m_slots.at(i).env == env)
            m_fields.at(i)->setValue(model);
    }
    // A pick can complete the set, and an empty one can undo that, so the button is set both ways.
    m_install->setEnabled(isComplete(m_slots, m_selections));
}

QCoro::Task<std::optional<MarketplaceModelSelections>>
MarketplaceInstallDialog::ask(QWidget *context,
                              MarketplaceApp app,
                              QList<MarketplaceModelSlot> modelSlots,
                              QList<MarketplaceRuntimeModel> models)
{
    auto *dialog = new MarketplaceInstallDialog(
        std::move(app), std::move(modelSlots), std::move(models), context);
    AppDialogOptions options;
    options.name = u"marketplace-install"_s;
    // The type asked for here is the type the install button wraps in its QVariant; the two have
    // to change together.
    QCoro::Task<std::optional<MarketplaceModelSelections>> shown =
        showAppDialog<MarketplaceModelSelections>(context, dialog, std::move(options));
    // The choices come from the route's result and not from the dialog, which may no longer exist
    // by this point.
    std::optional<MarketplaceModelSelections> chosen = co_await std::move(shown);
    co_return chosen;
}
