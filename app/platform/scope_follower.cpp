#include "platform/scope_follower.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"

#include <QEvent>

ScopeFollower::ScopeFollower(QWidget *widget, Callbacks callbacks, Options options)
    : m_widget(widget), m_callbacks(std::move(callbacks)), m_options(options)
{
    if (!widget)
        return;
    widget->installEventFilter(this);
    // A follower may outlive the widget it follows (a panel around content deleted first).
    connect(widget, &QObject::destroyed, this, [this] {
        stopWatching();
        disconnect(m_stringsConnection);
        disconnect(m_themeConnection);
    });
    follow(Placement::none);
}

ScopeFollower::ScopeFollower(QWidget *widget, Callbacks callbacks)
    : ScopeFollower(widget, std::move(callbacks), Options())
{}

ScopeFollower::~ScopeFollower()
{
    stopWatching();
    if (m_widget)
        m_widget->removeEventFilter(this);
}

bool ScopeFollower::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool own = watched == m_widget;
    if (own && type == QEvent::Polish && m_options.polish) {
        follow(Placement::all);
    } else if (own && (type == QEvent::ParentChange || type == QEvent::Show)) {
        follow(unlessUnpolished(m_options.onlyOnChange ? Placement::changed : Placement::all));
    } else if (!own && type == QEvent::ParentChange) {
        // An ancestor moved: descendants get no event of their own for it.
        follow(unlessUnpolished(Placement::changed));
    }
    return false;
}

ScopeFollower::Placement ScopeFollower::unlessUnpolished(Placement refresh) const
{
    // Set once the widget has handled its polish, which comes after this filter saw it.
    const bool polished = m_widget && m_widget->testAttribute(Qt::WA_WState_Polished);
    return m_options.polish && !polished ? Placement::none : refresh;
}

void ScopeFollower::follow(Placement refresh)
{
    if (!m_widget)
        return;
    bool textsChanged = false;
    if (followsTexts()) {
        AppStringsScope *scope = AppStringsScope::scopeOf(m_widget);
        // strings() and ThemeScope::of() start at the scope itself, and give the defaults
        // outside any.
        const AppStrings *table = &strings(scope);
        textsChanged = table != m_table;
        m_table = table;
        if (scope != m_stringsScope.data()) {
            disconnect(m_stringsConnection);
            m_stringsScope = scope;
            if (scope) {
                m_stringsConnection =
                    connect(scope, &AppStringsScope::stringsChanged, this, [this, scope] {
                        m_table = &scope->appStrings();
                        notify(true, false);
                    });
            }
        }
    }
    bool styleChanged = false;
    if (followsStyle()) {
        ThemeScope *scope = ThemeScope::scopeOf(m_widget);
        if (scope != m_themeScope.data() || (m_inThemeScope && !m_themeScope)) {
            // A scope deleted under the widget leaves nothing to compare with.
            styleChanged = (m_inThemeScope && !m_themeScope) ||
                           !(ThemeScope::of(qobject_cast<ThemeScope *>(m_themeScope.data())) ==
                             ThemeScope::of(scope));
            disconnect(m_themeConnection);
            m_themeScope = scope;
            m_inThemeScope = scope != nullptr;
            if (scope) {
                m_themeConnection = connect(
                    scope, &ThemeScope::themeChanged, this, [this] { notify(false, true); });
            }
        }
    }
    watchAncestors();
    if (refresh == Placement::all)
        notify(followsTexts(), followsStyle());
    else if (refresh == Placement::changed)
        notify(textsChanged, styleChanged);
}

void ScopeFollower::watchAncestors()
{
    const QWidget *stringsScope = m_stringsScope.data();
    const QWidget *themeScope = m_themeScope.data();
    bool texts = followsTexts() && stringsScope != m_widget;
    bool style = followsStyle() && themeScope != m_widget;
    QList<QPointer<QWidget>> chain;
    for (QWidget *ancestor = m_widget->parentWidget(); ancestor && (texts || style);
         ancestor = ancestor->parentWidget()) {
        texts = texts && ancestor != stringsScope;
        style = style && ancestor != themeScope;
        // The nearer scope itself is watched while the farther one is still above.
        if (texts || style)
            chain.append(ancestor);
    }
    if (chain == m_ancestors)
        return;
    stopWatching();
    m_ancestors = chain;
    for (const QPointer<QWidget> &ancestor : std::as_const(m_ancestors))
        ancestor->installEventFilter(this);
}

void ScopeFollower::stopWatching()
{
    for (const QPointer<QWidget> &ancestor : std::as_const(m_ancestors)) {
        if (ancestor)
            ancestor->removeEventFilter(this);
    }
    m_ancestors.clear();
}

void ScopeFollower::notify(bool texts, bool style)
{
    // A callback may delete the widget and this follower with it: run copies, and stop then.
    const Callbacks callbacks = m_callbacks;
    const QPointer<ScopeFollower> alive(this);
    if ((texts || style) && callbacks.any)
        callbacks.any();
    if (texts && callbacks.texts && alive)
        callbacks.texts();
    if (style && callbacks.style && alive)
        callbacks.style();
}
