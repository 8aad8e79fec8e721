/*
 * Shows one library image with its name and the buttons to make it the cover or remove it. The
 * constructor wires the three actions once, and setContent can then give the card another image at
 * any time. The two sides meet in m_content, whose key each click passes to its action.
 */
#include "features/studio/tavvi/tavvi_library_card.h"

#include "features/studio/tavvi/tavvi_library_picture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPadding = 12;
constexpr int kSpacing = 8;

QPushButton *textButton(const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    button->setProperty("variant", u"text"_s);
    return button;
}

// "&" is shown, not taken as a mnemonic.
QString buttonText(QString label)
{
    return label.replace(u'&', u"&&"_s);
}

} // namespace

TavviLibraryCard::TavviLibraryCard(Action open, Action setCover, Action remove, QWidget *parent)
    : OutlinedCard(u"tavvi-library-card"_s, kPadding, kSpacing, parent)
{
    m_picture = new TavviLibraryPicture(this);
    // The key is read at the click and not captured here, so a reused card acts on the image it
    // shows now.
    connect(m_picture, &QAbstractButton::clicked, this, [this, open = std::move(open)] {
        open(m_content.key);
    });
    column()->addWidget(m_picture);
    m_name = new QLabel(this);
    m_name->setObjectName(u"tavvi-library-name"_s);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setWordWrap(true);
    column()->addWidget(m_name);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    m_cover = textButton(u"tavvi-library-cover"_s, this);
    connect(m_cover, &QPushButton::clicked, this, [this, setCover = std::move(setCover)] {
        setCover(m_content.key);
    });
    buttons->addWidget(m_cover);
    m_remove = textButton(u"tavvi-library-remove"_s, this);
    connect(m_remove, &QPushButton::clicked, this, [this, remove = std::move(remove)] {
        remove(m_content.key);
    });
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    column()->addLayout(buttons);
}

void TavviLibraryCard::setContent(const Content &content)
{
    m_content = content;
    // Without a URL the picture is hidden and not updated; what it held before stays out of sight
    // until a URL comes.
    m_picture->setVisible(!content.url.isEmpty());
    if (!content.url.isEmpty())
        m_picture->setPicture(content.url, content.name);
    m_name->setText(content.name);
    m_cover->setText(buttonText(content.coverLabel));
    // Gets the label without the doubled "&" of the visible text.
    m_cover->setAccessibleName(content.coverLabel);
    // A lock stops changing the cover and removing, but the picture can still be clicked to open
    // the image.
    m_cover->setEnabled(!content.locked);
    m_remove->setText(buttonText(content.removeLabel));
    m_remove->setAccessibleName(content.removeLabel);
    m_remove->setEnabled(!content.locked);
}
