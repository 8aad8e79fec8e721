#include "features/studio/tavvi/tavvi_workspace_page.h"

#include "features/studio/tavvi/tavvi_field.h"
#include "features/studio/tavvi/tavvi_shot_card.h"
#include "features/studio/tavvi/tavvi_shot_settings.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/counted_text_field.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/desktop/app_dialogs.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace {

constexpr int kGlyphSize = 18;
// The settings modal is this share of the window high.
constexpr int kSettingsHeightPercent = 75;

} // namespace

// The cards of the storyboard and video stage.
QWidget *TavviWorkspacePage::shotStageCard(int index, const QString &key, const QString &label)
{
    Q_UNUSED(key);
    Q_UNUSED(label);
    return new TavviShotCard(*m_state, index, m_state->navigation().stage == 3, this);
}

void TavviWorkspacePage::buildShotHeader(QHBoxLayout *header)
{
    // The progress line over the buttons: the actions panel is narrow.
    header->setDirection(QBoxLayout::TopToBottom);
    m_shotSettings = new QPushButton;
    m_shotSettings->setObjectName(u"tavvi-generation-settings"_s);
    m_shotSettings->setProperty("variant", u"text"_s);
    connect(m_shotSettings, &QPushButton::clicked, this, [this] {
        runDetached(openShotSettings(), u"tavvi shot settings"_s);
    });
    m_addShot = new QPushButton;
    m_addShot->setObjectName(u"tavvi-add-shot"_s);
    m_addShot->setProperty("variant", u"text"_s);
    connect(m_addShot, &QPushButton::clicked, this, [this] { m_state->addShot(); });
    header->addWidget(m_shotSettings, 0, Qt::AlignLeft);
    header->addWidget(m_addShot, 0, Qt::AlignLeft);
}

void TavviWorkspacePage::refreshShotHeader()
{
    const TavviStrings texts = TavviStrings::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const QColor ink = theme.scheme.primary;
    m_shotSettings->setText(tavviButtonText(texts.actionGenerationSettings()));
    m_shotSettings->setIcon(
        LucideGlyphs::icon(LucideGlyphs::kDetails, kGlyphSize, ink, devicePixelRatioF()));
    m_shotSettings->setEnabled(!m_state->busy());
    m_addShot->setText(tavviButtonText(texts.shotAdd()));
    m_addShot->setIcon(
        LucideGlyphs::icon(LucideGlyphs::kPlus, kGlyphSize, ink, devicePixelRatioF()));
    m_addShot->setVisible(m_state->navigation().stage == 2);
    m_addShot->setEnabled(m_state->addShotEnabled());
}

QCoro::Task<> TavviWorkspacePage::openShotSettings()
{
    if (m_state->busy())
        co_return;
    AppModalOptions modal;
    const int high = (window() ? window()->height() : 800) * kSettingsHeightPercent / 100;
    modal.desktopConstraints =
        AppBoxConstraints{.minWidth = 360, .maxWidth = 520, .minHeight = high, .maxHeight = high};
    modal.scrollDesktopContent = true;
    auto *settings = new TavviShotSettings(*m_state, m_state->navigation().stage == 3, this);
    QCoro::Task<std::optional<QVariant>> showing =
        showAppModal<QVariant>(this, settings, std::move(modal));
    co_await std::move(showing);
}

void TavviWorkspacePage::restoreFieldFocus(const QString &fieldKey, int cursor)
{
    for (TavviField *field : m_cards->findChildren<TavviField *>()) {
        if (field->fieldKey() != fieldKey)
            continue;
        QWidget *editor = field->input()->editor();
        editor->setFocus();
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setCursorPosition(cursor);
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(editor)) {
            QTextCursor place = text->textCursor();
            place.setPosition(std::min(cursor, text->document()->characterCount() - 1));
            text->setTextCursor(place);
        }
        return;
    }
}
