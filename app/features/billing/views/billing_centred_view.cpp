/*
 * Builds a column with an optional message and one button, centred by equal stretches above and
 * below. The view is returned without a parent, so the caller has to place it or delete it.
 */
#include "features/billing/views/billing_centred_view.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QWidget *billingCentredView(QWidget *host,
                            const QString &name,
                            const QString &message,
                            const QString &button,
                            std::function<void()> action)
{
    auto *view = new QWidget;
    view->setObjectName(name);
    auto *layout = new QVBoxLayout(view);
    layout->addStretch();
    if (!message.isEmpty()) {
        auto *text = new QLabel(message);
        text->setObjectName(name + u"-message"_s);
        // Theme and scale are looked up from host because the view has no parent yet.
        text->setFont(
            ThemeScope::of(host).textTheme.bodyMedium.font(VantleTextScaleBoundary::of(host)));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
    }
    auto *press = new QPushButton(button);
    press->setObjectName(name + u"-button"_s);
    press->setMinimumHeight(VantleToken::kControlHeight);
    // With host as context, the connection ends when host is destroyed. The action runs during the
    // button's click, so it must not delete the view at once; deleteLater is the way.
    QObject::connect(press, &QPushButton::clicked, host, std::move(action));
    layout->addWidget(press, 0, Qt::AlignCenter);
    layout->addStretch();
    return view;
}
