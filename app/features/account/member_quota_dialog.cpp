/*
 * Builds the form for one member's limits and keeps its widgets in step with a
 * MemberQuotaDialogState that holds the values. Edits go from a widget into the state; when the
 * state emits changed(), refresh() writes the texts, checks, enabled flags and error back. The
 * widgets are created without their visible texts, so the constructor ends with a refresh(), which
 * needs them all to exist. The widget arrays are indexed by the numeric value of Field and Switch,
 * so the enum order and the tables here must agree. A successful save arrives as saved() and pops
 * the dialog.
 */
#include "features/account/member_quota_dialog.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "features/account/account_texts.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/window_fitted_scroll_area.h"
#include "platform/desktop/dialog_actions.h"
#include "platform/navigation/app_navigator.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace VantleToken;
using Field = MemberQuotaDialogState::Field;
using Switch = MemberQuotaDialogState::Switch;

namespace {

// In a window narrower than 608 (560 + 48) the window's width less the inset is the limit instead.
constexpr int kMaxWidth = 560;
// Wide enough that the longest switch label stays on one line.
constexpr int kMinWidth = 480;
constexpr int kWindowInset = 48;
constexpr int kWindowMargin = 200;
constexpr int kSpinnerSize = 18;

// The rounded box behind the explanation.
class ExplanationBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The theme is looked up on each paint, so a new colour needs only a repaint.
    void paintEvent(QPaintEvent *) override
    {
        const VantleAppTheme &theme = ThemeScope::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.scheme.surfaceContainer);
        painter.drawRoundedRect(QRectF(rect()), kRadiusM, kRadiusM);
    }
};

// Indexed by Field: computeQuota is 1, so its edit is named member-quota-field-compute-quota.
const char *const kFieldNames[] = {"quota", "compute-quota", "storage-quota", "tags"};
// Indexed by Switch, in the order of its enumerators.
const char *const kSwitchNames[] = {"hard-cap", "compute-hard-cap", "storage-hard-cap", "frozen"};

} // namespace

MemberQuotaDialog::MemberQuotaDialog(MemberQuotaMember member,
                                     bool personal,
                                     MemberQuotaDialogState::SaveAction save,
                                     QWidget *parent)
    : QWidget(parent)
    , m_state(new MemberQuotaDialogState(std::move(member), personal, std::move(save), this))
{
    setObjectName(u"member-quota-dialog"_s);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, kPaddingS, 0);
    column->setSpacing(kPaddingS);

    // The calls below set the order on screen, while the array slot comes from the enum, so the
    // two orders may differ.
    auto addField = [this, column](Field field) {
        const int i = static_cast<int>(field);
        m_fieldLabels[i] = new QLabel;
        m_fields[i] = new QLineEdit;
        m_fields[i]->setObjectName(u"member-quota-field-"_s + QLatin1String(kFieldNames[i]));
        m_fields[i]->setMinimumHeight(kControlHeight);
        m_fieldLabels[i]->setBuddy(m_fields[i]);
        column->addWidget(m_fieldLabels[i]);
        column->addWidget(m_fields[i]);
        // textEdited fires for the user's edits only, so the setText() in refresh() does not come
        // back here.
        connect(m_fields[i], &QLineEdit::textEdited, this, [this, field](const QString &text) {
            m_state->setText(field, text);
        });
        // Enter in a field saves, like the Save button; submit() ignores a call while a save is
        // running.
        connect(m_fields[i], &QLineEdit::returnPressed, this, [this] {
            runDetached(m_state->submit(), u"[account] save quota"_s);
        });
    };
    auto addSwitch = [this, column](Switch which) {
        const int i = static_cast<int>(which);
        m_switches[i] = new QCheckBox;
        m_switches[i]->setObjectName(u"member-quota-switch-"_s + QLatin1String(kSwitchNames[i]));
        m_switches[i]->setMinimumHeight(kControlHeight - 8);
        column->addWidget(m_switches[i]);
        // toggled also fires for setChecked(), which is why refresh() blocks signals around it.
        connect(m_switches[i], &QCheckBox::toggled, this, [this, which](bool on) {
            m_state->setOn(which, on);
        });
    };
    addField(Field::quota);
    addSwitch(Switch::hardCap);
    addField(Field::computeQuota);
    addSwitch(Switch::computeHardCap);
    addField(Field::storageQuota);
    addSwitch(Switch::storageHardCap);
    addSwitch(Switch::frozen);

    m_explanationBox = new ExplanationBox;
    auto *boxLayout = new QVBoxLayout(m_explanationBox);
    boxLayout->setContentsMargins(kPaddingM, kPaddingM, kPaddingM, kPaddingM);
    m_explanation = new QLabel;
    m_explanation->setObjectName(u"member-quota-explanation"_s);
    m_explanation->setWordWrap(true);
    boxLayout->addWidget(m_explanation);
    column->addWidget(m_explanationBox);

    addField(Field::tags);
    // The tag widgets are made and then hidden, not left out, because refresh() goes through all
    // four slots without a null check.
    if (personal) {
        m_fieldLabels[static_cast<int>(Field::tags)]->hide();
        m_fields[static_cast<int>(Field::tags)]->hide();
    }
    m_hint = new QLabel;
    m_hint->setObjectName(u"member-quota-hint"_s);
    m_hint->setWordWrap(true);
    m_hint->setProperty("tone", u"muted"_s);
    column->addWidget(m_hint);
    m_clear = new QPushButton;
    m_clear->setObjectName(u"member-quota-clear"_s);
    m_clear->setProperty("variant", u"text"_s);
    column->addWidget(m_clear, 0, Qt::AlignLeft);
    m_error = new QLabel;
    m_error->setObjectName(u"member-quota-error"_s);
    m_error->setWordWrap(true);
    m_error->setProperty("tone", u"error"_s);
    column->addWidget(m_error);
    column->addStretch();
    connect(m_clear, &QPushButton::clicked, this, [this] { m_state->clearLimits(); });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    outer->setSpacing(kPaddingL);
    m_title = new QLabel;
    m_title->setObjectName(u"member-quota-title"_s);
    m_title->setWordWrap(true);
    outer->addWidget(m_title);
    // Only this row stretches; the title and the buttons sit outside the scroll area and do not
    // scroll away.
    outer->addWidget(new WindowFittedScrollArea(content, kWindowMargin, kControlHeight), 1);
    const DialogActions actions = DialogActions::make(u"member-quota-cancel"_s,
                                                      u"member-quota-save"_s,
                                                      QSize(kControlHeight * 2, kControlHeight));
    m_cancel = actions.dismiss;
    m_save = actions.confirm;
    // A child of the button outside any layout, so refresh() has to place it.
    m_saving = new CircularProgressIndicator(m_save);
    m_saving->setFixedSize(kSpinnerSize, kSpinnerSize);
    m_saving->setStrokeWidth(2);
    m_saving->hide();
    outer->addLayout(actions.row);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        runDetached(m_state->submit(), u"[account] save quota"_s);
    });
    connect(m_state, &MemberQuotaDialogState::changed, this, [this] { refresh(); });
    // The state emits changed() before saved(), so the form is already refreshed when it is
    // popped.
    connect(m_state, &MemberQuotaDialogState::saved, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop(QVariant(true));
    });
    refresh();
}

QLineEdit *MemberQuotaDialog::field(Field field) const
{
    return m_fields[static_cast<int>(field)];
}

QCheckBox *MemberQuotaDialog::switchFor(Switch which) const
{
    return m_switches[static_cast<int>(which)];
}

// Sets the width limits from the window's size at each show. A window 1000 wide gives a maximum of
// min(560, 952) = 560 and a minimum of 480; one 400 wide gives 352 for both.
void MemberQuotaDialog::showEvent(QShowEvent *event)
{
    const int windowWidth = window()->width();
    const int maximum = std::min(kMaxWidth, std::max(0, windowWidth - kWindowInset));
    // The minimum is capped by the maximum, so the two cannot conflict in a narrow window.
    setMinimumWidth(std::min(kMinWidth, maximum));
    setMaximumWidth(maximum);
    QWidget::showEvent(event);
}

// Writes the whole state into the widgets, whatever changed, so it can be run again at any time
// once they exist. It runs from the constructor, on changed() and from the callback given to
// m_scopes.
void MemberQuotaDialog::refresh()
{
    const AppStrings &table = strings(this);
    const AccountTexts texts(table);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const bool personal = m_state->isPersonal();
    const bool saving = m_state->isSaving();
    m_title->setText(table.memberQuotaEditTitle(personal, m_state->member().label()));
    m_title->setFont(theme.components.dialog.titleStyle.font(VantleTextScaleBoundary::of(this)));

    const QString fieldLabels[] = {texts.quotaFieldLabel(),
                                   texts.computeFieldLabel(),
                                   texts.storageFieldLabel(),
                                   texts.tagsFieldLabel()};
    for (int i = 0; i < 4; ++i) {
        m_fieldLabels[i]->setText(fieldLabels[i]);
        m_fields[i]->setAccessibleName(fieldLabels[i]);
        // Slots 0 to 2 are the limits, where blank means no cap; slot 3 is the tags.
        if (i < 3)
            m_fields[i]->setPlaceholderText(table.noCapLabel());
        const QString text = m_state->text(static_cast<Field>(i));
        // Setting a QLineEdit's text moves the cursor to the end and drops the undo history, so
        // equal text is left alone.
        if (m_fields[i]->text() != text)
            m_fields[i]->setText(text);
        m_fields[i]->setEnabled(!saving);
    }
    const QString switchLabels[] = {texts.hardCapLabel(),
                                    texts.computeHardCapLabel(),
                                    texts.storageHardCapLabel(),
                                    personal ? texts.pauseSpendingLabel()
                                             : texts.frozenSwitchLabel()};
    for (int i = 0; i < 4; ++i) {
        m_switches[i]->setText(switchLabels[i]);
        // The value comes from the state, so toggled would only hand it back to setOn().
        const QSignalBlocker blocker(m_switches[i]);
        m_switches[i]->setChecked(m_state->isOn(static_cast<Switch>(i)));
        m_switches[i]->setEnabled(!saving);
    }
    m_explanation->setText(personal ? texts.quotaExplanationPersonal() : texts.quotaExplanation());
    m_hint->setText(texts.clearLimitsHint());
    m_clear->setText(texts.clearLimitsLabel());
    m_clear->setVisible(m_state->hasLimits());
    m_clear->setEnabled(!saving);
    switch (m_state->failure()) {
    case MemberQuotaDialogState::Failure::none:
        m_error->clear();
        break;
    case MemberQuotaDialogState::Failure::invalidNumber:
        m_error->setText(texts.invalidNumber());
        break;
    case MemberQuotaDialogState::Failure::saveFailed:
        m_error->setText(texts.saveQuotaFailed());
        break;
    }
    m_error->setVisible(m_state->failure() != MemberQuotaDialogState::Failure::none);
    m_cancel->setText(texts.cancelLabel());
    m_cancel->setEnabled(!saving);
    // The spinner takes the place of the text, and the accessible name below keeps the button
    // named meanwhile.
    m_save->setText(saving ? QString() : texts.saveLabel());
    m_save->setAccessibleName(texts.saveLabel());
    m_save->setEnabled(!saving);
    m_saving->setVisible(saving);
    // Centres the spinner by the button's present size: in a button 100 wide it starts at (100 -
    // 18) / 2 = 41.
    m_saving->move((m_save->width() - kSpinnerSize) / 2, (m_save->height() - kSpinnerSize) / 2);
}
