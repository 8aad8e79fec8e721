/*
 * Turns picked files into text for the import page: each file is read, sent for extraction and
 * split into pieces, which either fill a blank category or wait in a queue for the user to place.
 * One run shares a cancel token and a list of filled categories between the loop and the per-file
 * step, and keeps the page busy until it ends or is cancelled. The queue is then drained from the
 * front by assigning or dropping pieces, and a new pick is refused until it is empty. After a wait
 * the guard is tested before members are touched.
 */
#include "features/studio/tavvi/tavvi_import_page_state.h"

#include "features/studio/shared/tavvi/tavvi_authoring_service.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_extracted_text.h"

#include "core/format_exception.h"

#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Filters the kind the service returns, so that only one of the five keys goes on to select a text
// or a limit.
bool isCategory(const QString &key)
{
    const auto &keys = TavviImportPageState::categories();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

} // namespace

QString TavviImportPageState::label(const TavviStrings &strings, const QString &category)
{
    if (category == u"role")
        return strings.importRole();
    if (category == u"scene")
        return strings.importScene();
    if (category == u"prop")
        return strings.importProp();
    if (category == u"creature")
        return strings.importCreature();
    return strings.tavviScript();
}

// The pointer refers into m_queue, so it is good only until the queue next changes.
const TavviImportPageState::Piece *TavviImportPageState::unassignedFile() const
{
    return m_queue.isEmpty() ? nullptr : &m_queue.constFirst();
}

void TavviImportPageState::setFileCategory(std::optional<QString> category)
{
    m_fileCategory = std::move(category);
    m_error.reset();
    update();
}

// White space alone counts as blank, and so does a missing document; a true result therefore does
// not prove that text() is non-null.
bool TavviImportPageState::isBlank(const QString &category) const
{
    const QTextDocument *document = text(category);
    return !document || tavviTrimmed(document->toPlainText()).isEmpty();
}

QCoro::Task<> TavviImportPageState::importFiles()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    if (m_busy || !m_queue.isEmpty() || !m_inputs.canAuthor || !m_inputs.canAuthor() || !m_picker)
        co_return;
    QStringList paths;
    try {
        paths = co_await m_picker();
    } catch (...) {
        if (guard)
            fail(std::current_exception());
        co_return;
    }
    // The checks are repeated because m_busy is not set while the picker is open: two calls can
    // both get past the first test, and the later one to return stops here.
    if (!guard || paths.isEmpty() || !canView() || m_busy)
        co_return;

    const auto token = CancelToken::create();
    m_uploadToken = token;
    m_busy = true;
    m_uploading = true;
    m_error.reset();
    m_fileErrors.clear();
    update();
    const auto assigned = std::make_shared<QStringList>();
    for (const QString &path : std::as_const(paths)) {
        co_await importFile(path, token, assigned);
        // Cancelling has already reset the page, and a gone page has nothing to show.
        if (!guard || !isShown() || token->isCancelled())
            co_return;
        // Leaves the loop instead of returning, so that the busy flags below are still cleared
        // when authoring is withdrawn midway.
        if (!canView())
            break;
    }
    m_uploadToken.reset();
    m_uploading = false;
    m_busy = false;
    m_fileCategory = m_queue.isEmpty() ? std::nullopt : m_queue.constFirst().kind;
    if (!assigned->isEmpty()) {
        m_category = assigned->constFirst();
        notifyAssigned(*assigned);
    }
    update();
}

// Failures are caught per file and become a line in m_fileErrors, so one unreadable file does not
// stop those after it.
QCoro::Task<> TavviImportPageState::importFile(QString path,
                                               std::shared_ptr<CancelToken> token,
                                               std::shared_ptr<QStringList> assigned)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    const QString name = path.section(u'/', -1);
    try {
        // Checked before opening, so an oversized file is not loaded into memory. A file of
        // exactly 10,485,760 bytes passes; a missing one has size 0 and fails at open().
        if (QFileInfo(path).size() > kFileLimit)
            throw FormatException(m_strings.importTooLarge());
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw FormatException(file.errorString());
        QByteArray bytes = file.readAll();
        file.close();
        if (!isShown() || token->isCancelled() || !canView())
            co_return;
        const TavviExtractedText extracted = co_await m_inputs.authoring->extractText(
            m_inputs.session.orgId, name, std::move(bytes), token);
        if (!guard || !isShown() || token->isCancelled() || !canView())
            co_return;

        QList<Piece> pieces;
        for (const QString &category : categories()) {
            const Json &section = tavviAt(extracted.sections, category.toStdString());
            if (section.is_string() && !tavviTrimmed(section.get<QString>()).isEmpty())
                pieces.append({category, name, section.get<QString>()});
        }
        // With no usable section the whole text becomes a single piece, under the service's kind
        // if that is a known key.
        if (pieces.isEmpty()) {
            const std::optional<QString> kind =
                extracted.kind && isCategory(*extracted.kind) ? extracted.kind : std::nullopt;
            pieces.append({kind, name, extracted.text});
        }
        for (Piece &piece : pieces) {
            // Blankness is tested against the live text for each piece: if two files both hold a
            // role section, the first fills it and the second is queued. Text over the limit is
            // queued too.
            if (piece.kind && isBlank(*piece.kind) && piece.text.size() <= limit(*piece.kind)) {
                text(*piece.kind)->setPlainText(piece.text);
                if (!assigned->contains(*piece.kind))
                    assigned->append(*piece.kind);
            } else {
                m_queue.append(std::move(piece));
            }
        }
        update();
    } catch (...) {
        // An exception that arrives after cancelling is not reported as the file's error.
        if (!guard || !isShown() || token->isCancelled())
            co_return;
        m_fileErrors.append(name + u" · "_s + errorMessage(std::current_exception()));
        update();
    }
}

void TavviImportPageState::notifyAssigned(const QStringList &categories)
{
    QStringList labels;
    for (const QString &category : categories)
        labels.append(label(m_strings, category));
    Q_EMIT notice(m_strings.importAssigned(labels.join(m_strings.importLabelSeparator())));
}

void TavviImportPageState::assignFile()
{
    if (!m_fileCategory || m_queue.isEmpty() || !m_inputs.canAuthor || !m_inputs.canAuthor())
        return;
    // Copied, because clearFile() overwrites m_fileCategory before the notice needs it. The piece
    // below is a reference into the queue, so its text must be set before clearFile() removes it.
    const QString category = *m_fileCategory;
    const Piece &piece = m_queue.constFirst();
    // A refused piece stays at the front of the queue, so the user can choose another category or
    // drop it.
    if (piece.text.size() > limit(category)) {
        m_error = m_strings.importCategoryLimit(limit(category));
        update();
        return;
    }
    text(category)->setPlainText(piece.text);
    m_category = category;
    clearFile();
    notifyAssigned({category});
}

void TavviImportPageState::clearFile()
{
    if (!m_queue.isEmpty())
        m_queue.removeFirst();
    // Preselects the next piece's own kind, so a choice made for the previous piece does not carry
    // over.
    m_fileCategory = m_queue.isEmpty() ? std::nullopt : m_queue.constFirst().kind;
    m_error.reset();
    update();
}

void TavviImportPageState::cancelUpload()
{
    // The running loop holds its own copy of the token and returns without touching the flags once
    // it sees the cancellation, which is why they are reset here.
    if (const std::shared_ptr<CancelToken> token = std::exchange(m_uploadToken, nullptr))
        token->cancel();
    m_uploading = false;
    m_busy = false;
    m_fileCategory = m_queue.isEmpty() ? std::nullopt : m_queue.constFirst().kind;
    update();
    Q_EMIT notice(m_strings.importUploadCancelled());
}

void TavviImportPageState::next()
{
    try {
        // Called only for its exception; the returned map is dropped.
        sections();
        m_review = true;
        m_error.reset();
    } catch (...) {
        m_error = errorMessage(std::current_exception());
    }
    update();
}
