/*
 * Builds the failure card: a wrapping text above a retry button that runs the caller's callback.
 */
#include "features/developer/support/support_error.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SupportError::SupportError(const QString &objectName,
                           const SupportCopy &copy,
                           std::function<void()> onRetry,
                           QWidget *parent)
    : OutlinedCard(objectName, 16, 12, parent)
{
    auto *text = new QLabel(copy.failed());
    text->setWordWrap(true);
    column()->addWidget(text);
    auto *retry = new QPushButton(copy.retry());
    // Derived from the card's own name: "x-error" gives "x-error-retry".
    retry->setObjectName(objectName + u"-retry"_s);
    retry->setProperty("variant", u"outlined"_s);
    // The connection owns the callback and ends with the card; an empty callback makes the click
    // do nothing.
    connect(retry, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
        if (onRetry)
            onRetry();
    });
    column()->addWidget(retry, 0, Qt::AlignLeft);
}
