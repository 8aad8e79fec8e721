/*
 * Builds the login, registration, appearance and version controls in one of two forms and replaces
 * the whole widget tree when the width crosses the limit between them. The constructor and
 * resizeEvent both go through build, which takes the menu column from buildMenu and, in the split
 * form, sets it beside a detail pane. A language change takes another path: refreshTexts rewrites
 * the labels of the current widgets in place.
 */
#include "shell/signed_out_drawer.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/appearance/appearance_preference_section.h"
#include "platform/appearance/vantle_appearance_controller.h"
#include "platform/controls/app_version_label.h"
#include "shell/desktop_settings_layout.h"
#include "shell/drawer_brand_header.h"
#include "shell/settings_detail.h"
#include "shell/settings_menu_row.h"
#include "shell/shell_texts.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

SignedOutDrawer::SignedOutDrawer(std::function<void()> onLogin,
                                 std::function<void()> onRegister,
                                 VantleAppearanceController &appearance,
                                 SharedTask<AppVersionInfo> versionInfo,
                                 QWidget *parent)
    : QWidget(parent)
    , m_onLogin(std::move(onLogin))
    , m_onRegister(std::move(onRegister))
    , m_appearance(&appearance)
    , m_versionInfo(std::move(versionInfo))
{
    setObjectName(u"signed-out-drawer"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A widget not yet laid out reports a provisional width, so this first form may be replaced by
    // the first resize event.
    build(formFor(width()));
}

QPushButton *SignedOutDrawer::loginButton() const
{
    return m_login;
}

QPushButton *SignedOutDrawer::registerButton() const
{
    return m_register;
}

AppearancePreferenceSection *SignedOutDrawer::appearanceSection() const
{
    return m_section;
}

DesktopSettingsLayout *SignedOutDrawer::splitLayout() const
{
    return m_split;
}

SettingsMenuRow *SignedOutDrawer::appearanceRow() const
{
    return m_appearanceRow;
}

AppVersionLabel *SignedOutDrawer::versionLabel() const
{
    return m_version;
}

void SignedOutDrawer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A width of 759 gives the single form and 760 the split one. Going from 800 to 900 keeps the
    // form, and with it the widgets and their state such as focus and scroll position.
    const Form form = formFor(event->size().width());
    if (form != m_form)
        build(form);
}

void SignedOutDrawer::build(Form form)
{
    m_form = form;
    // Deletion waits for the event loop, so the old tree is hidden at once; otherwise both trees
    // would share the layout and show together for a moment.
    if (m_content) {
        // Later: a resize can arrive while one of the old controls is being used.
        m_content->hide();
        m_content->deleteLater();
    }
    if (form == Form::single) {
        // Cleared by hand: the old objects live until their deferred deletion, and until then a
        // QPointer would still lead to them.
        m_split = nullptr;
        m_detail = nullptr;
        m_content = buildMenu(form);
    } else {
        QWidget *menu = buildMenu(form);
        // The lines after this use m_detail, so the layout has to call the page builder for the
        // initial destination within its own constructor.
        m_split = new DesktopSettingsLayout(
            menu,
            SettingsDestination::appearance,
            [this](SettingsDestination) -> QWidget * {
                // Appearance is the only destination of a signed-out user.
                m_detail = new SettingsDetail(ShellTexts::of(this).appearanceLabel());
                return m_detail;
            },
            this);
        // Built in place, so that the section finds the window's string table.
        m_section =
            AppearancePreferenceSection::forController(*m_appearance, m_detail->contentParent());
        m_detail->setContent(m_section);
        m_content = m_split;
    }
    layout()->addWidget(m_content);
    // Size and visibility are set now instead of being left to the next layout pass, so the new
    // tree fills the drawer right after a switch.
    m_content->setGeometry(rect());
    m_content->show();
}

// Besides returning the scroll area, this points the control members at the new widgets. The
// section is made here only in the single form; in the split form build makes it afterwards, under
// the detail pane.
QWidget *SignedOutDrawer::buildMenu(Form form)
{
    const AppStrings &texts = strings(this);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"settings-menu"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget(scroll);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    layout->setSpacing(kPaddingS);

    layout->addWidget(new DrawerBrandHeader(column));

    m_login = new QPushButton(texts.loginLabel(), column);
    m_login->setObjectName(u"app-drawer-login-button"_s);
    connect(m_login, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a missing callback makes the button do
        // nothing.
        if (m_onLogin)
            m_onLogin();
    });
    layout->addWidget(m_login);
    m_register = new QPushButton(texts.registerLabel(), column);
    m_register->setObjectName(u"app-drawer-register-button"_s);
    m_register->setProperty("variant", u"outlined"_s);
    connect(m_register, &QPushButton::clicked, this, [this] {
        if (m_onRegister)
            m_onRegister();
    });
    layout->addWidget(m_register);

    if (form == Form::split) {
        // Selected and inert: its content is the detail pane.
        m_appearanceRow = new SettingsMenuRow(ShellTexts(texts).appearanceLabel(), true, column);
        m_appearanceRow->setObjectName(u"app-drawer-appearance-row"_s);
        m_appearanceRow->setEnabled(false);
        layout->addWidget(m_appearanceRow);
    } else {
        // The row of a former split form may still await deletion, so the pointer is reset here
        // and refreshTexts skips it.
        m_appearanceRow = nullptr;
        m_section = AppearancePreferenceSection::forController(*m_appearance, column);
        layout->addWidget(m_section);
    }

    if (m_versionInfo.isValid()) {
        m_version = new AppVersionLabel(m_versionInfo, column);
        m_version->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_version);
    } else {
        m_version = nullptr;
    }
    // Takes up the spare height, which keeps the controls together at the top of a tall window.
    layout->addStretch(1);
    scroll->setWidget(column);
    // Has to follow setWidget, which switches the background filling of its widget on. Set
    // earlier, the column's value would be overwritten.
    scroll->viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);
    return scroll;
}

// The language changes from the appearance section itself, so the widgets stay and only
// their texts change.
void SignedOutDrawer::refreshTexts()
{
    const AppStrings &texts = strings(this);
    const QString appearance = ShellTexts(texts).appearanceLabel();
    if (m_login)
        m_login->setText(texts.loginLabel());
    if (m_register)
        m_register->setText(texts.registerLabel());
    if (m_appearanceRow) {
        // The row keeps its title twice, as text and as accessible name. Both change together, or
        // a screen reader would go on speaking the old language.
        m_appearanceRow->setText(appearance);
        m_appearanceRow->setAccessibleName(appearance);
    }
    if (m_detail)
        m_detail->setTitle(appearance);
}
